#include "flash/movie/JpegDecode.h"

#include <setjmp.h>
#include <stdio.h>

#include <jerror.h>
#include <jpeglib.h>

/* A progressive stream may repeat scans without end, each one a pass over the
 * whole picture; real encoders write a dozen at most. */
#define QB_JPEG_MAX_SCANS 500
/* What the library may hold besides the output, e.g. the coefficients of a
 * progressive picture (the movie's pixel budget keeps real ones far below). */
#define QB_JPEG_MAX_MEMORY (512L << 20)

struct qb_jpeg_errors {
    struct jpeg_error_mgr base;
    jmp_buf escape;
};

static void qb_jpeg_fail(j_common_ptr cinfo) {
    struct qb_jpeg_errors* errors = (struct qb_jpeg_errors*)cinfo->err;
    longjmp(errors->escape, 1);
}

/* A hostile movie must not fill the log; damage is answered by the result. */
static void qb_jpeg_quiet(j_common_ptr cinfo) { (void)cinfo; }

static void qb_jpeg_progress(j_common_ptr cinfo) {
    j_decompress_ptr d = (j_decompress_ptr)cinfo;
    if (d->progressive_mode && d->input_scan_number > QB_JPEG_MAX_SCANS) ERREXIT(cinfo, JERR_NOTIMPL);
}

int qb_jpeg_decode(const unsigned char* data, size_t size, qb_jpeg_target target, void* context) {
    struct jpeg_decompress_struct cinfo;
    struct qb_jpeg_errors errors;
    struct jpeg_progress_mgr progress;
    unsigned char* volatile pixels = NULL;
    JSAMPROW row;

    if (size == 0 || (unsigned long)size != size) return 0;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = qb_jpeg_fail;
    errors.base.output_message = qb_jpeg_quiet;
    progress.progress_monitor = qb_jpeg_progress;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    cinfo.mem->max_memory_to_use = QB_JPEG_MAX_MEMORY;
    jpeg_mem_src(&cinfo, data, (unsigned long)size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) longjmp(errors.escape, 1);
    /* The smooth reference pictures: accurate integer transform and fancy
     * upsampling (both the library's defaults, set so they stay so). */
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&cinfo);
    if (cinfo.output_width == 0 || cinfo.output_height == 0) longjmp(errors.escape, 1);
    pixels = target(context, cinfo.output_width, cinfo.output_height);
    if (!pixels) longjmp(errors.escape, 1);
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 4) longjmp(errors.escape, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        row = pixels + (size_t)cinfo.output_scanline * cinfo.output_width * 4;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) longjmp(errors.escape, 1);
    }
    /* Whatever follows the last row (often junk in old movies) is not read. */
    jpeg_destroy_decompress(&cinfo);
    return 1;
}
