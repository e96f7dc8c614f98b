// The bitmap tags over arbitrary bodies: the first byte picks the tag, the
// next two the length of the movie's shared JPEG tables taken from the rest.
// Covers the stream joining, the separate alpha planes and the zlib forms.
#include "flash/movie/BitmapDecoder.h"
#include "flash/swf/MovieFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qb::swf::tags;
    constexpr uint16_t kTags[] = {DefineBits, DefineBitsJpeg2, DefineBitsJpeg3, DefineBitsJpeg4, DefineBitsLossless,
                                  DefineBitsLossless2};
    if (size < 3) return 0;
    const uint16_t tag = kTags[data[0] % std::size(kTags)];
    const size_t tables = std::min<size_t>(size_t{data[1]} << 8 | data[2], size - 3);
    const std::span<const uint8_t> rest(data + 3, size - 3);
    constexpr size_t kBudget = 1 << 16;
    const auto image = qb::movie::DecodeBitmap(tag, rest.subspan(tables), rest.first(tables), kBudget);
    if (image && (image->Pixels.size() > kBudget ||
                  image->Pixels.size() != static_cast<size_t>(image->Width) * static_cast<size_t>(image->Height)))
        std::abort();
    return 0;
}
