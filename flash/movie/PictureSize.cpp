#include "flash/movie/PictureFiles.h"

namespace qb::movie {
namespace {

// The longest side any picture may have; the renderer's coordinates stay
// well inside their integer range.
constexpr uint64_t kMaxSide = 8192;

}  // namespace

bool PictureSizeAllowed(uint64_t w, uint64_t h, size_t bytes, size_t maxPixels, uint64_t pixelsPerByte) {
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
    const uint64_t pixels = w * h;
    return pixels <= maxPixels && pixels <= uint64_t{bytes} * pixelsPerByte;
}

}  // namespace qb::movie
