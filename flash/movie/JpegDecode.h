/* The one place that calls libjpeg: its errors arrive by longjmp, which must
 * never cross a C++ frame, so the jump lands in C code that owns nothing
 * needing a destructor. */
#ifndef QB_FLASH_MOVIE_JPEGDECODE_H
#define QB_FLASH_MOVIE_JPEGDECODE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Told the picture's size once its header is read; returns where the
 * width * height pixels go (4 bytes each, B G R A, rows without gaps) or null
 * to refuse the picture. Must not throw. */
typedef unsigned char* (*qb_jpeg_target)(void* context, unsigned width, unsigned height);

/* Decodes one JPEG stream into opaque pixels. Returns 1 when every row was
 * written; 0 for a damaged stream, an unsupported kind, a refusal or a
 * stream that asks for more work than any real picture needs. */
int qb_jpeg_decode(const unsigned char* data, size_t size, qb_jpeg_target target, void* context);

#ifdef __cplusplus
}
#endif

#endif
