#include "player/CompressedMovie.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <limits>

namespace qb {

namespace {

constexpr size_t kPiece = 64 * 1024;
// Any real encoder puts the first few dozen bytes of a movie well inside
// this; a stream that needs more for them is not worth reading further.
constexpr uint64_t kStartInputLimit = 64 * 1024;
// How far past the length its header states a stream is inflated to find its end.
constexpr uint64_t kTrailingSlack = 64 * 1024;

uint32_t ReadU32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The compressed bytes of a movie, behind its header, a piece at a time.
class CompressedReader {
public:
    CompressedReader(File& file, const MovieRegion& movie, uint64_t limit)
        : file_(file),
          next_(movie.Offset + kMovieRectOffset),
          left_(std::min(movie.Length > kMovieRectOffset ? movie.Length - kMovieRectOffset : 0, limit)),
          buffer_(static_cast<size_t>(std::min<uint64_t>(left_, kPiece))) {}

    // Empty at the end of the region, or when the file cannot be read further.
    std::span<const uint8_t> Next() {
        if (left_ == 0 || !file_.Seek(next_)) return {};
        const size_t got = file_.Read(std::span<uint8_t>(buffer_.data(), static_cast<size_t>(std::min<uint64_t>(left_, buffer_.size()))));
        next_ += got;
        left_ = got == 0 ? 0 : left_ - got;
        return {buffer_.data(), got};
    }

private:
    File& file_;
    uint64_t next_;
    uint64_t left_;
    std::vector<uint8_t> buffer_;
};

class Inflater {
public:
    Inflater() {
        if (inflateInit(&z) != Z_OK) throw Exception("Out of memory");
    }
    ~Inflater() { inflateEnd(&z); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    z_stream z{};
};

enum class StreamEnd {
    Complete,  // the zlib stream's own end, checksum and all
    Enough,    // the receiver wanted no more
    CutShort,  // the input ran out first
    Damaged,
};

struct Inflation {
    StreamEnd End = StreamEnd::Complete;
    std::string Why;  // zlib's words for the damage
};

// Inflates through a fixed buffer, handing each piece of output to
// `receive` until it answers false. Every round either takes input, gives
// output or ends, so no stream can keep it going for nothing.
Inflation InflateStream(CompressedReader& in, const std::function<bool(std::span<const uint8_t>)>& receive) {
    Inflater inflater;
    z_stream& z = inflater.z;
    std::vector<uint8_t> out(kPiece);
    bool drained = true;  // zlib holds no output back for want of room
    for (;;) {
        if (z.avail_in == 0 && drained) {
            const auto piece = in.Next();
            if (piece.empty()) return {StreamEnd::CutShort, {}};
            z.next_in = const_cast<Bytef*>(piece.data());
            z.avail_in = static_cast<uInt>(piece.size());
        }
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int rc = inflate(&z, Z_NO_FLUSH);
        const size_t made = out.size() - z.avail_out;
        drained = z.avail_out != 0;
        if (made > 0 && !receive(std::span<const uint8_t>(out.data(), made))) return {StreamEnd::Enough, {}};
        if (rc == Z_STREAM_END) return {StreamEnd::Complete, {}};
        if (rc == Z_OK) continue;
        // With room for output and input at hand, "no progress" means the stream is stuck too.
        if (rc == Z_BUF_ERROR && z.avail_in == 0) continue;
        return {StreamEnd::Damaged, z.msg ? z.msg : "zlib error " + std::to_string(rc)};
    }
}

std::string Megabytes(uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// Inflates the whole body of a compressed movie, handing it on piece by
// piece up to the length the header states, and throws MovieError for
// everything that keeps it from being that movie.
void InflateChecked(File& file, const MovieRegion& movie, const std::string& name,
                    const std::function<void(std::span<const uint8_t>)>& keep) {
    std::array<uint8_t, kMovieRectOffset> header{};
    if (movie.Length < header.size() || !file.Seek(movie.Offset) || !file.ReadExact(header))
        throw MovieError(name, "the movie is cut short inside its header");
    const uint32_t stated = ReadU32(header, 4);
    const uint64_t wanted = stated > header.size() ? stated - header.size() : 0;
    const uint64_t limit = std::min(wanted, kMaxInflatedMovie - header.size());

    uint64_t kept = 0;
    uint64_t behind = 0;  // inflated past the stated length, looking for the stream's end
    std::array<uint8_t, 32> start{};  // enough of the body to tell the header's size
    CompressedReader in(file, movie, std::numeric_limits<uint64_t>::max());
    const Inflation result = InflateStream(in, [&](std::span<const uint8_t> piece) {
        const auto take = static_cast<size_t>(std::min<uint64_t>(piece.size(), limit - kept));
        if (kept < start.size())
            std::copy_n(piece.begin(), std::min<uint64_t>(take, start.size() - kept), start.begin() + kept);
        keep(piece.first(take));
        kept += take;
        behind += piece.size() - take;
        // A little further, so that a stream that ends with the stated
        // length is checked up to its checksum; a longer one is not followed.
        return behind <= kTrailingSlack;
    });

    const std::string got = std::to_string(kept + header.size());
    const std::string statedText = std::to_string(stated);
    switch (result.End) {
    case StreamEnd::Damaged:
        throw MovieError(name, "the compressed movie data is damaged (" + result.Why + ")");
    case StreamEnd::CutShort:
        if (kept < wanted)
            throw MovieError(name, "the compressed movie is cut short: " + got + " of the " + statedText +
                                       " bytes its header states are there");
        throw MovieError(name, "the compressed movie is cut short: its data stops before the stream's end");
    case StreamEnd::Complete:
    case StreamEnd::Enough:
        if (kept < wanted && kept == limit && (behind > 0 || result.End == StreamEnd::Enough))
            throw MovieError(name, "the movie is larger than " + Megabytes(kMaxInflatedMovie) +
                                       " uncompressed, more than is ever played");
        if (kept < wanted)
            throw MovieError(name, "the movie's header states " + statedText +
                                       " bytes, but its compressed data holds only " + got);
        break;
    }
    if (kept + header.size() < MovieHeaderSize(start[0]))
        throw MovieError(name, "the movie is too short for its own header");
}

}  // namespace

MovieKind MovieKindOf(std::span<const uint8_t> start) {
    if (start.size() < 3 || start[1] != 'W' || start[2] != 'S') return MovieKind::NotAMovie;
    switch (start[0]) {
    case 'F': return MovieKind::Plain;
    case 'C': return MovieKind::Zlib;
    case 'Z': return MovieKind::Lzma;
    default: return MovieKind::NotAMovie;
    }
}

const char* CompressionName(MovieKind kind) {
    switch (kind) {
    case MovieKind::Plain: return "none";
    case MovieKind::Zlib: return "zlib";
    case MovieKind::Lzma: return "lzma";
    default: return "";
    }
}

size_t MovieHeaderSize(uint8_t rectFirstByte) {
    const unsigned bits = rectFirstByte >> 3;
    return kMovieRectOffset + (5 + 4 * bits + 7) / 8 + 4;  // + frame rate, frame count
}

std::vector<uint8_t> InflateStart(File& file, const MovieRegion& movie, size_t want) {
    std::vector<uint8_t> start;
    CompressedReader in(file, movie, kStartInputLimit);
    InflateStream(in, [&](std::span<const uint8_t> piece) {
        const size_t take = std::min(piece.size(), want - start.size());
        start.insert(start.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(take));
        return start.size() < want;
    });
    return start;
}

std::vector<uint8_t> InflateMovie(File& file, const MovieRegion& movie, const std::string& name) {
    // Version and stated length stay; InflateChecked reports a header cut short.
    std::vector<uint8_t> plain(kMovieRectOffset);
    if (file.Seek(movie.Offset)) file.Read(plain);
    plain[0] = 'F';
    InflateChecked(file, movie, name,
                   [&](std::span<const uint8_t> piece) { plain.insert(plain.end(), piece.begin(), piece.end()); });
    return plain;
}

void CheckCompressedMovie(File& file, const MovieRegion& movie, const std::string& name) {
    InflateChecked(file, movie, name, [](std::span<const uint8_t>) {});
}

std::vector<uint8_t> CompressMovie(std::span<const uint8_t> plainMovie) {
    if (plainMovie.size() < kMovieRectOffset || plainMovie.size() > std::numeric_limits<uint32_t>::max())
        throw Exception("Not a movie that can be compressed");
    std::vector<uint8_t> packed(plainMovie.begin(), plainMovie.begin() + kMovieRectOffset);
    packed[0] = 'C';
    const auto length = static_cast<uint32_t>(plainMovie.size());
    for (int i = 0; i < 4; ++i) packed[4 + i] = static_cast<uint8_t>(length >> (8 * i));

    const auto body = plainMovie.subspan(kMovieRectOffset);
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    packed.resize(kMovieRectOffset + size);
    if (compress2(packed.data() + kMovieRectOffset, &size, body.data(), static_cast<uLong>(body.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw Exception("Out of memory");
    packed.resize(kMovieRectOffset + size);
    return packed;
}

}  // namespace qb
