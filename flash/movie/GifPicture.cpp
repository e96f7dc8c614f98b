/*
 * Decodes the first image of a GIF held in memory into an image the size of the file's logical
 * screen, using giflib. Read feeds giflib from a Source span and the Close deleter closes the
 * handle on every return. Extensions before the image are skipped except for the graphics-control
 * transparency index; the image's rows are read in stored order and placed at its offset. Any read
 * error, missing colour map, or size too large for the file or the pixel budget gives null.
 */
#include "flash/movie/PictureFiles.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qb::movie {
namespace {

// An LZW code of 12 bits stands for at most 4096 pixels, and only once the
// codes before it have built that long a string: about 2700 pixels a byte at
// best, rounded up. A logical screen much larger than its images is not
// worth the memory either.
constexpr uint64_t kGifPixelsPerByte = 4096;

// giflib pulls bytes from `data` starting at `at`.
struct Source {
    std::span<const uint8_t> data;
    size_t at = 0;
};

// Copies up to `wanted` bytes; fewer near the end, none once the data is used up, and a negative
// request counts as zero.
int Read(GifFileType* gif, GifByteType* out, int wanted) {
    auto& s = *static_cast<Source*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(std::max(wanted, 0)), s.data.size() - s.at);
    std::memcpy(out, s.data.data() + s.at, n);
    s.at += n;
    return static_cast<int>(n);
}

// Lets unique_ptr close the file on every return; the close error is ignored.
struct Close {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Rows in the order the file stores them: interlaced files in four passes.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    // Rows 0, 8, 16…, then 4, 12…, then 2, 6…, then 1, 3…: height 5 gives 0, 4, 2, 1, 3.
    constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
    return rows;
}

}  // namespace

std::shared_ptr<render::Image> DecodeGif(std::span<const uint8_t> file, size_t maxPixels) {
    Source source{file};
    int error = 0;
    std::unique_ptr<GifFileType, Close> gif(DGifOpen(&source, Read, &error));
    if (!gif) return nullptr;
    const int screenW = gif->SWidth, screenH = gif->SHeight;
    // The screen size is checked against the file size and pixel budget before anything is
    // allocated.
    if (!PictureSizeAllowed(screenW, screenH, file.size(), maxPixels, kGifPixelsPerByte)) return nullptr;
    int transparent = -1;
    GifRecordType type{};
    while (DGifGetRecordType(gif.get(), &type) == GIF_OK) {
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) != GIF_OK) return nullptr;
            // In a graphics control block ext[0] is its length, bit 0 of ext[1] the transparency
            // flag and ext[4] the index; a later block without the flag clears it.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) transparent = (ext[1] & 1) ? ext[4] : -1;
            // The remaining sub-blocks must be read before the next record.
            while (ext)
                if (DGifGetExtensionNext(gif.get(), &ext) != GIF_OK) return nullptr;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) != GIF_OK) return nullptr;
        const GifImageDesc& frame = gif->Image;
        // The image's local colour map overrides the global one.
        const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        const uint64_t frameW = static_cast<uint64_t>(std::max(frame.Width, 0));
        const uint64_t frameH = static_cast<uint64_t>(std::max(frame.Height, 0));
        // The frame is checked on its own since it may differ from the screen; 64-bit products
        // cannot overflow.
        if (!map || frameW == 0 || frameH == 0 || frameW * frameH > uint64_t{file.size()} * kGifPixelsPerByte) return nullptr;
        auto img = std::make_shared<render::Image>();
        img->Resize(screenW, screenH);
        std::vector<GifPixelType> line(frameW);
        // Every row must be decoded, even off the screen, to keep the decoder in step.
        for (int y : RowOrder(frame.Height, frame.Interlace)) {
            if (DGifGetLine(gif.get(), line.data(), frame.Width) != GIF_OK) return nullptr;
            const int sy = frame.Top + y;
            if (sy < 0 || sy >= screenH) continue;
            uint32_t* row = img->Row(sy);
            for (int x = 0; x < frame.Width; ++x) {
                const int sx = frame.Left + x, index = line[static_cast<size_t>(x)];
                // Skipped pixels keep whatever Resize left.
                if (sx < 0 || sx >= screenW || index == transparent || index >= map->ColorCount) continue;
                const GifColorType& c = map->Colors[index];
                row[sx] = render::pixel::Pack(255, c.Red, c.Green, c.Blue);
            }
        }
        // Only the first image is returned; any later frames are not read.
        return img;
    }
    // The stream ended without an image.
    return nullptr;
}

}  // namespace qb::movie
