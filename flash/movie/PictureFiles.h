#pragma once
#include "flash/render/Image.h"

#include <cstdint>
#include <memory>
#include <span>

// The picture files movies carry, each read by its hardened library. Every
// one checks the declared size before allocating anything: against maxPixels,
// against the longest side the renderer takes, and against the most pixels
// that many bytes of that format can really hold (a small file declaring a
// huge picture is damaged or hostile, and decoding it would only cost time).
// Null for damaged, unsupported or oversized pictures; pixels premultiplied.
namespace qb::movie {

std::shared_ptr<render::Image> DecodeJpeg(std::span<const uint8_t> file, size_t maxPixels);
std::shared_ptr<render::Image> DecodePng(std::span<const uint8_t> file, size_t maxPixels);
// The first image of the file on its logical screen, which starts transparent.
std::shared_ptr<render::Image> DecodeGif(std::span<const uint8_t> file, size_t maxPixels);

// Whether a picture of w x h declared by a file of `bytes` bytes may be
// decoded, given the densest packing of its format in pixels per byte.
bool PictureSizeAllowed(uint64_t w, uint64_t h, size_t bytes, size_t maxPixels, uint64_t pixelsPerByte);

}  // namespace qb::movie
