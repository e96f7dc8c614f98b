#include "flash/movie/JpegDecode.h"
#include "flash/movie/PictureFiles.h"

#include <bit>
#include <new>

namespace qb::movie {
namespace {

static_assert(std::endian::native == std::endian::little, "B G R A bytes are read as 0xAARRGGBB words");

// Every 8 x 8 block of every component costs at least one bit, even in a
// progressive file's first scan: 64 pixels a bit at best, doubled for margin.
constexpr uint64_t kJpegPixelsPerByte = 1024;

struct Target {
    size_t bytes;
    size_t maxPixels;
    std::shared_ptr<render::Image> image;
};

unsigned char* Allocate(void* context, unsigned width, unsigned height) noexcept {
    auto& t = *static_cast<Target*>(context);
    if (!PictureSizeAllowed(width, height, t.bytes, t.maxPixels, kJpegPixelsPerByte)) return nullptr;
    try {
        t.image = std::make_shared<render::Image>();
        t.image->Resize(static_cast<int>(width), static_cast<int>(height));
    } catch (const std::bad_alloc&) {
        t.image.reset();
        return nullptr;
    }
    return reinterpret_cast<unsigned char*>(t.image->Pixels.data());
}

}  // namespace

std::shared_ptr<render::Image> DecodeJpeg(std::span<const uint8_t> file, size_t maxPixels) {
    Target t{file.size(), maxPixels, nullptr};
    if (!qb_jpeg_decode(file.data(), file.size(), Allocate, &t)) return nullptr;
    t.image->Opaque = true;
    return t.image;
}

}  // namespace qb::movie
