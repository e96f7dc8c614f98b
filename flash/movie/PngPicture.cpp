#include "flash/movie/PictureFiles.h"

#include <png.h>

namespace qb::movie {
namespace {

// Deflate packs at most about a thousand bytes into one, and a byte holds at
// most eight pixels (one bit each); rounded up for margin.
constexpr uint64_t kPngPixelsPerByte = 16384;

// libpng's simplified reader keeps its longjmp inside its own C frames and
// reports failure as a result.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

}  // namespace

std::shared_ptr<render::Image> DecodePng(std::span<const uint8_t> file, size_t maxPixels) {
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, file.data(), file.size())) return nullptr;
    if (!PictureSizeAllowed(png.image.width, png.image.height, file.size(), maxPixels, kPngPixelsPerByte)) return nullptr;
    png.image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words, straight alpha
    auto img = std::make_shared<render::Image>();
    img->Resize(static_cast<int>(png.image.width), static_cast<int>(png.image.height));
    if (!png_image_finish_read(&png.image, nullptr, img->Pixels.data(), 0, nullptr)) return nullptr;
    for (uint32_t& c : img->Pixels)
        c = render::pixel::Premultiply(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                       static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24));
    return img;
}

}  // namespace qb::movie
