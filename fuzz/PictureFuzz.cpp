// One picture decoder over arbitrary bytes (chosen when built: QB_PICTURE is
// Jpeg, Png or Gif): whatever the file claims, the decoder must stay inside
// its buffers, keep to the pixel budget, and hand back whole pictures only.
#include "flash/movie/PictureFiles.h"

#include <cstdint>
#include <cstdlib>
#include <span>

#define QB_CONCAT2(a, b) a##b
#define QB_CONCAT(a, b) QB_CONCAT2(a, b)
#define QB_DECODE QB_CONCAT(qb::movie::Decode, QB_PICTURE)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A budget small enough that the fuzzer spends its time in the decoder,
    // not in filling big pictures.
    constexpr size_t kBudget = 1 << 16;
    const auto image = QB_DECODE(std::span<const uint8_t>(data, size), kBudget);
    if (!image) return 0;
    if (image->Width <= 0 || image->Height <= 0 ||
        image->Pixels.size() != static_cast<size_t>(image->Width) * static_cast<size_t>(image->Height) ||
        image->Pixels.size() > kBudget)
        std::abort();
    // Premultiplied: no channel above its alpha.
    for (uint32_t c : image->Pixels) {
        const uint32_t a = c >> 24;
        if ((c >> 16 & 0xFF) > a || (c >> 8 & 0xFF) > a || (c & 0xFF) > a) std::abort();
    }
    return 0;
}
