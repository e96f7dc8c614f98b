/*
 * Reads a movie file's eight-byte header, inflates a zlib body and finds where the tags start. It
 * also names load errors and walks tag records. ParseMovieFile always leaves Bytes uncompressed
 * with the original header in front, so TagsOffset and the tag walker work the same for both
 * packings. The zlib body is inflated into a buffer that grows by doubling, up to a ceiling one
 * byte past kMaxMovieBytes, which lets an oversized body be caught without inflating all of it.
 */
#include "flash/swf/MovieFile.h"

#include "flash/swf/Reader.h"

#include <zlib.h>

#include <cstring>

namespace qb::swf {
namespace {

// Inflates up to `limit` bytes onto the end of `out`; stops quietly at the
// end of the stream or at the first damaged byte, keeping what came before.
void Inflate(std::span<const uint8_t> packed, size_t limit, std::vector<uint8_t>& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return;
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(std::min<size_t>(packed.size(), UINT32_MAX));
    const size_t start = out.size();
    size_t have = 0;
    // The buffer starts at 64 KiB at most and doubles up to `limit`: with a limit of 200000 it
    // grows to 65536, then 131072, then 200000, then the loop stops.
    out.resize(start + std::min<size_t>(limit, 1 << 16));
    for (;;) {
        if (start + have == out.size()) {
            if (have >= limit) break;
            out.resize(start + std::min(limit, have * 2));
        }
        z.next_out = out.data() + start + have;
        z.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - start - have, UINT32_MAX));
        const int rc = inflate(&z, Z_NO_FLUSH);
        have = static_cast<size_t>(z.next_out - (out.data() + start));
        // Z_OK with the output full loops back to grow the buffer; any other code, including
        // Z_BUF_ERROR when input runs out, ends the inflation.
        if (rc != Z_OK) break;  // stream end, damage, or no progress possible
    }
    inflateEnd(&z);
    out.resize(start + have);
}

}  // namespace

LoadError ParseMovieFile(std::span<const uint8_t> file, MovieFile& out) {
    out = MovieFile{};
    if (file.size() < 8) return LoadError::NotAMovie;
    const char sig[3] = {static_cast<char>(file[0]), static_cast<char>(file[1]), static_cast<char>(file[2])};
    if (std::memcmp(sig + 1, "WS", 2) != 0) return LoadError::NotAMovie;
    if (sig[0] == 'F') out.Packing = Compression::None;
    else if (sig[0] == 'C') out.Packing = Compression::Zlib;
    else if (sig[0] == 'Z') out.Packing = Compression::Lzma;
    else return LoadError::NotAMovie;
    out.Version = file[3];
    // Little-endian length; the top byte is widened to unsigned before shifting so the shift never
    // lands in a signed int's sign bit.
    out.DeclaredLength = static_cast<uint32_t>(file[4] | file[5] << 8 | file[6] << 16 | uint32_t{file[7]} << 24);
    if (out.Packing == Compression::Lzma) return LoadError::Unsupported;

    if (out.Packing == Compression::None) {
        if (file.size() > kMaxMovieBytes) return LoadError::TooLarge;
        out.Bytes.assign(file.begin(), file.end());
    } else {
        // One byte past the ceiling tells a body that goes beyond it.
        const size_t declared = std::max<uint32_t>(out.DeclaredLength, 8);
        out.Bytes.assign(file.begin(), file.begin() + 8);
        Inflate(file.subspan(8), std::min(declared, kMaxMovieBytes + 1) - 8, out.Bytes);
        if (out.Bytes.size() > kMaxMovieBytes) {
            out.Bytes = {};
            return LoadError::TooLarge;
        }
    }

    Reader r(std::span<const uint8_t>(out.Bytes).subspan(8));
    out.FrameRect = r.ReadRect();
    // The frame rate is 8.8 fixed point: 0x0C00 is 12 frames a second.
    out.FrameRate = r.U16() / 256.0;
    out.FrameCount = r.U16();
    if (r.Overrun()) return LoadError::Truncated;
    // The reader started after the 8-byte signature and length, so those are added back.
    out.TagsOffset = 8 + r.Position();
    return LoadError::None;
}

std::string Describe(LoadError error) {
    switch (error) {
    case LoadError::None: return "";
    case LoadError::NotAMovie: return "not a movie";
    case LoadError::Unsupported: return "unsupported movie compression";
    case LoadError::Truncated: return "the movie is cut short before its first frame";
    case LoadError::TooLarge:
        // kMaxMovieMemory in bytes, shifted down to megabytes (256).
        return "the movie needs more than the " + std::to_string(kMaxMovieMemory >> 20) +
               " MB of memory one movie may have";
    }
    // Reached only by a value outside the named errors.
    return "";
}

std::optional<Tag> TagWalker::Next() {
    if (ended_ || pos_ + 2 > data_.size()) return std::nullopt;
    const uint16_t head = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    Tag tag;
    // The top ten bits are the code and the low six the length: ShowFrame's 0x0040 is code 1,
    // length 0.
    tag.Code = head >> 6;
    size_t length = head & 0x3F;
    // A length of 0x3F means a 32-bit length follows.
    if (length == 0x3F) {
        if (pos_ + 4 > data_.size()) {
            ended_ = true;
            return std::nullopt;
        }
        length = data_[pos_] | data_[pos_ + 1] << 8 | data_[pos_ + 2] << 16 | size_t{data_[pos_ + 3]} << 24;
        pos_ += 4;
    }
    // A length past the end is cut to the bytes left, so the span stays inside the data.
    length = std::min(length, data_.size() - pos_);
    tag.Body = data_.subspan(pos_, length);
    pos_ += length;
    if (tag.Code == tags::End) ended_ = true;
    return tag;
}

}  // namespace qb::swf
