/*
 * Writes test movies byte by byte. ByteWriter appends little-endian values, and the free encoders
 * turn RECTs, tag headers and SOUNDINFO records into bytes. Every TagList method ends in Tag,
 * which appends the encoded tag and counts ShowFrame tags. SwfWriter puts the signature, version,
 * length and header tail in front of those tags; the frame count defaults to that ShowFrame count
 * and the length to the real size. CompressMovie and DecompressMovie switch between plain and zlib
 * forms by packing everything after the first eight bytes and swapping the signature's first byte.
 */
#include "tests/support/SwfWriter.h"

#include "tests/support/BitWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qb::test {

ByteWriter& ByteWriter::U8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
}

ByteWriter& ByteWriter::U16(uint16_t v) {
    // Low byte first: U16(0x1234) appends 34 12, and U32 builds on it, so 0x11223344 becomes 44 33
    // 22 11.
    return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8));
}

ByteWriter& ByteWriter::U32(uint32_t v) {
    return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16));
}

ByteWriter& ByteWriter::Append(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteWriter& ByteWriter::Text(const std::string& s) {
    for (char c : s) U8(static_cast<uint8_t>(c));
    // The terminator is appended even for an empty string, which then encodes as a single 0 byte.
    return U8(0);
}

ByteWriter& ByteWriter::Rgb(uint32_t rgb) {
    // The argument's top byte is dropped: 0x12AABBCC writes AA BB CC.
    return U8(static_cast<uint8_t>(rgb >> 16)).U8(static_cast<uint8_t>(rgb >> 8)).U8(static_cast<uint8_t>(rgb));
}

Bytes EncodeRect(const RectTwips& rect, unsigned fieldBits) {
    unsigned bits = fieldBits;
    // The width only grows to fit the widest of the four values, so fieldBits can widen it but
    // never narrow it; the 5-bit width field caps it at 31.
    for (int32_t v : {rect.XMin, rect.XMax, rect.YMin, rect.YMax}) bits = std::max(bits, BitWriter::SignedBits(v));
    if (bits > 31) throw std::invalid_argument("RECT fields are at most 31 bits wide");
    BitWriter w;
    w.WriteUnsigned(bits, 5);
    for (int32_t v : {rect.XMin, rect.XMax, rect.YMin, rect.YMax}) w.WriteSigned(v, bits);
    return w.Take();
}

size_t TagHeaderSize(size_t bodySize, TagForm form) {
    // The 6-bit short length holds 0 to 62; 63 (0x3F) marks a following 32-bit length, so a
    // 63-byte body already needs the 6-byte form.
    return form == TagForm::Long || bodySize >= 0x3F ? 6 : 2;
}

Bytes EncodeTagHeader(uint16_t code, uint32_t length, TagForm form) {
    if (code > 0x3FF) throw std::invalid_argument("tag codes have 10 bits");
    ByteWriter w;
    if (TagHeaderSize(length, form) == 2) {
        // Code 12 with a 10-byte body gives 12 << 6 | 10 = 0x030A, written 0A 03.
        w.U16(static_cast<uint16_t>(code << 6 | length));
    } else {
        // The 0x3F in the low six bits says the real length follows: code 12 with 100 bytes writes
        // 3F 03 64 00 00 00.
        w.U16(static_cast<uint16_t>(code << 6 | 0x3F)).U32(length);
    }
    return w.Take();
}

Bytes EncodeTag(uint16_t code, std::span<const uint8_t> body, TagForm form) {
    Bytes out = EncodeTagHeader(code, static_cast<uint32_t>(body.size()), form);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

uint8_t SoundInfo::Flags() const {
    // Each bit follows from which parts are present: LoopCount and InPoint alone give 0x05.
    return static_cast<uint8_t>((SyncStop ? 0x20 : 0) | (SyncNoMultiple ? 0x10 : 0) | (Envelope.empty() ? 0 : 0x08) |
                                (LoopCount ? 0x04 : 0) |
                                (OutPoint ? 0x02 : 0) | (InPoint ? 0x01 : 0));
}

Bytes SoundInfo::Encode() const {
    ByteWriter w;
    // Fields follow in the order InPoint, OutPoint, LoopCount, envelope, matching the flag bits; a
    // default SoundInfo encodes as the single byte 00.
    w.U8(Flags());
    if (InPoint) w.U32(*InPoint);
    if (OutPoint) w.U32(*OutPoint);
    if (LoopCount) w.U16(*LoopCount);
    if (!Envelope.empty()) {
        w.U8(static_cast<uint8_t>(Envelope.size()));
        for (const Level& l : Envelope) w.U32(l.Position).U16(l.Left).U16(l.Right);
    }
    return w.Take();
}

TagList& TagList::Tag(uint16_t code, std::span<const uint8_t> body, TagForm form) {
    bytes_.Append(EncodeTag(code, body, form));
    // Only tags written through here count toward ShowFrames; Raw and HeaderOnly bytes never do,
    // even when they hold a ShowFrame.
    if (code == tag::ShowFrame) ++showFrames_;
    return *this;
}

TagList& TagList::Raw(std::span<const uint8_t> bytes) {
    bytes_.Append(bytes);
    return *this;
}

TagList& TagList::HeaderOnly(uint16_t code, uint32_t claimedLength, TagForm form) {
    bytes_.Append(EncodeTagHeader(code, claimedLength, form));
    return *this;
}

TagList& TagList::End() { return Tag(tag::End, {}); }

TagList& TagList::ShowFrame() { return Tag(tag::ShowFrame, {}); }

TagList& TagList::SetBackgroundColor(uint32_t rgb) {
    return Tag(tag::SetBackgroundColor, ByteWriter().Rgb(rgb).Data());
}

TagList& TagList::DefineShape(uint16_t shapeId, const RectTwips& bounds, uint32_t fillRgb) {
    ByteWriter body;
    body.U16(shapeId).Append(EncodeRect(bounds));
    body.U8(1).U8(0x00).Rgb(fillRgb);  // one solid fill style
    body.U8(0);                         // no line styles

    const int32_t width = bounds.XMax - bounds.XMin;
    const int32_t height = bounds.YMax - bounds.YMin;
    BitWriter bits;
    bits.WriteUnsigned(1, 4);  // fill style index bits
    bits.WriteUnsigned(0, 4);  // line style index bits

    // Style change: move to the top-left corner and pick fill style 1.
    const unsigned moveBits = std::max(BitWriter::SignedBits(bounds.XMin), BitWriter::SignedBits(bounds.YMin));
    bits.WriteUnsigned(0b000101, 6);  // non-edge, FillStyle1 and MoveTo present
    bits.WriteUnsigned(moveBits, 5);
    bits.WriteSigned(bounds.XMin, moveBits);
    bits.WriteSigned(bounds.YMin, moveBits);
    // Fill style index 1 in the single bit declared above, selecting the only fill style.
    bits.WriteUnsigned(1, 1);

    // Four axis-parallel straight edges around the rectangle.
    const unsigned edgeBits = std::max({2u, BitWriter::SignedBits(width), BitWriter::SignedBits(-width),
                                        BitWriter::SignedBits(height), BitWriter::SignedBits(-height)});
    // The 4-bit field below holds edgeBits - 2, so deltas can be at most 17 bits wide; the minimum
    // of 2 keeps that subtraction from going negative.
    if (edgeBits > 17) throw std::invalid_argument("shape too large for one edge record");
    const struct { bool vertical; int32_t delta; } edges[] = {
        {false, width}, {true, height}, {false, -width}, {true, -height}};
    // Right by width, down by height, left and up again, so the outline closes at the top-left
    // start point.
    for (const auto& e : edges) {
        bits.WriteUnsigned(0b11, 2);  // edge record, straight
        bits.WriteUnsigned(edgeBits - 2, 4);
        bits.WriteFlag(false);  // not a general line
        bits.WriteFlag(e.vertical);
        bits.WriteSigned(e.delta, edgeBits);
    }
    bits.WriteUnsigned(0, 6);  // end of shape
    body.Append(bits.Take());
    return Tag(tag::DefineShape, body.Data());
}

TagList& TagList::DefineSprite(uint16_t spriteId, const TagList& tags, TagForm form,
                               std::optional<uint16_t> frameCount) {
    ByteWriter body;
    // The nested bytes are copied verbatim and only this one DefineSprite passes through Tag, so
    // the sprite's own ShowFrame tags do not add to this list's count.
    body.U16(spriteId).U16(frameCount.value_or(tags.ShowFrames())).Append(tags.Data());
    return Tag(tag::DefineSprite, body.Data(), form);
}

TagList& TagList::DefineSound(uint16_t soundId, std::span<const uint8_t> samples, TagForm form) {
    ByteWriter body;
    // Format 3 (uncompressed, little-endian), 5.5 kHz, 8-bit, mono.
    body.U16(soundId).U8(0x30).U32(static_cast<uint32_t>(samples.size())).Append(samples);
    return Tag(tag::DefineSound, body.Data(), form);
}

TagList& TagList::DefineSound(uint16_t soundId, uint8_t format, uint32_t sampleCount, std::span<const uint8_t> data,
                              TagForm form) {
    // The format and sample count are written as given and never checked against the length of
    // data.
    return Tag(tag::DefineSound, ByteWriter().U16(soundId).U8(format).U32(sampleCount).Append(data).Data(), form);
}

TagList& TagList::StartSound(uint16_t soundId, const SoundInfo& info, TagForm form) {
    return Tag(tag::StartSound, ByteWriter().U16(soundId).Append(info.Encode()).Data(), form);
}

TagList& TagList::StartSound2(const std::string& name, const SoundInfo& info, TagForm form) {
    return Tag(tag::StartSound2, ByteWriter().Text(name).Append(info.Encode()).Data(), form);
}

TagList& TagList::ExportAssets(uint16_t id, const std::string& name) {
    return Tag(tag::ExportAssets, ByteWriter().U16(1).U16(id).Text(name).Data());
}

TagList& TagList::DefineButtonSound(uint16_t buttonId, std::array<uint16_t, 4> soundIds, TagForm form) {
    ByteWriter body;
    body.U16(buttonId);
    for (uint16_t id : soundIds) {
        body.U16(id);
        // A zero id has no SOUNDINFO after it; any other id gets the default record, one zero flag
        // byte.
        if (id != 0) body.Append(SoundInfo{}.Encode());
    }
    return Tag(tag::DefineButtonSound, body.Data(), form);
}

TagList& TagList::SoundStreamHeadTag(uint16_t code, uint16_t samplesPerBlock, uint8_t streamFormat, TagForm form) {
    ByteWriter body;
    // Playback: 5.5 kHz, 16-bit, mono.
    body.U8(0x02).U8(streamFormat).U16(samplesPerBlock);
    return Tag(code, body.Data(), form);
}

// Stream: uncompressed, 5.5 kHz, 16-bit, mono.
TagList& TagList::SoundStreamHead(uint16_t samplesPerBlock, TagForm form) {
    return SoundStreamHeadTag(tag::SoundStreamHead, samplesPerBlock, 0x32, form);
}

TagList& TagList::SoundStreamHead2(uint16_t samplesPerBlock, TagForm form) {
    return SoundStreamHeadTag(tag::SoundStreamHead2, samplesPerBlock, 0x32, form);
}

TagList& TagList::SoundStreamHead2(uint16_t samplesPerBlock, uint8_t streamFormat, TagForm form) {
    return SoundStreamHeadTag(tag::SoundStreamHead2, samplesPerBlock, streamFormat, form);
}

TagList& TagList::SoundStreamBlock(std::span<const uint8_t> samples, TagForm form) {
    return Tag(tag::SoundStreamBlock, samples, form);
}

TagList& TagList::DoAction(std::span<const uint8_t> actions, TagForm form) {
    return Tag(tag::DoAction, actions, form);
}

Bytes SwfWriter::EncodeHeaderTail() const {
    ByteWriter w;
    w.Append(EncodeRect(header_.FrameRect, header_.RectBits));
    // 12.0 fps gives 3072 (0x0C00), written 00 0C; 29.97 gives lround(7672.32) = 7672.
    w.U16(static_cast<uint16_t>(std::lround(header_.FrameRate * 256.0)));  // 8.8 fixed point
    // Reads ShowFrames when the movie is built, so tags added later still change the default.
    w.U16(header_.FrameCount.value_or(ShowFrames()));
    return w.Take();
}

// The frame count is always two bytes, so this offset depends only on the header's RECT and not on
// how many frames have been written.
size_t SwfWriter::TagsOffset() const { return 8 + EncodeHeaderTail().size(); }

Bytes SwfWriter::Movie() const {
    const Bytes tail = EncodeHeaderTail();
    const auto length = static_cast<uint32_t>(8 + tail.size() + Size());
    ByteWriter w;
    w.U8('F').U8('W').U8('S').U8(header_.Version).U32(header_.FileLength.value_or(length));
    w.Append(tail).Append(Data());
    return w.Take();
}

Bytes SwfWriter::CompressedMovie() const { return CompressMovie(Movie()); }

Bytes CompressMovie(std::span<const uint8_t> fwsMovie) {
    if (fwsMovie.size() < 8) throw std::invalid_argument("not a movie");
    const auto rest = fwsMovie.subspan(8);
    // compressBound gives the worst case; compress2 then lowers packedSize to the bytes it
    // produced, and resize trims to that.
    uLongf packedSize = compressBound(static_cast<uLong>(rest.size()));
    Bytes out(8 + packedSize);
    if (compress2(out.data() + 8, &packedSize, rest.data(), static_cast<uLong>(rest.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compress failed");
    out.resize(8 + packedSize);
    // The header is copied unchanged, so the length field still states the uncompressed size; only
    // the signature's first byte becomes 'C'.
    std::copy_n(fwsMovie.begin(), 8, out.begin());
    out[0] = 'C';
    return out;
}

Bytes DecompressMovie(std::span<const uint8_t> cwsMovie) {
    if (cwsMovie.size() < 8 || cwsMovie[0] != 'C') throw std::invalid_argument("not a compressed movie");
    // Little-endian from bytes 4 to 7; the top byte is widened first so the shift by 24 cannot
    // overflow int.
    const uint32_t stated = cwsMovie[4] | cwsMovie[5] << 8 | cwsMovie[6] << 16 | uint32_t{cwsMovie[7]} << 24;
    if (stated < 8) throw std::invalid_argument("stated length shorter than the header");
    Bytes out(stated);
    uLongf size = stated - 8;
    const auto rest = cwsMovie.subspan(8);
    // uncompress fails when the output buffer of stated - 8 bytes is too small, and a shorter
    // result fails the size test, so only an exact match passes.
    if (uncompress(out.data() + 8, &size, rest.data(), static_cast<uLong>(rest.size())) != Z_OK || size != stated - 8)
        throw std::runtime_error("the stream does not inflate to the stated length");
    std::copy_n(cwsMovie.begin(), 8, out.begin());
    out[0] = 'F';
    return out;
}

Bytes MakeProjector(std::span<const uint8_t> stub, std::span<const uint8_t> movie,
                    std::optional<uint32_t> claimedLength) {
    ByteWriter w;
    w.Append(stub).Append(movie);
    w.U32(0xDEADBEEF);  // never examined
    // By default the last four bytes hold the movie's size alone, without the stub or the trailer.
    w.U32(claimedLength.value_or(static_cast<uint32_t>(movie.size())));
    return w.Take();
}

}  // namespace qb::test
