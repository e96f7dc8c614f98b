#pragma once
#include "app/Errors.h"
#include "platform/File.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qb {

// How a movie stores the bytes behind its 8-byte header (signature,
// version, file length): as they are ("FWS"), as a zlib stream ("CWS"), or
// LZMA-compressed ("ZWS").
enum class MovieKind { NotAMovie, Plain, Zlib, Lzma };

MovieKind MovieKindOf(std::span<const uint8_t> start);
// "none", "zlib" or "lzma"; empty for anything that is no movie.
const char* CompressionName(MovieKind kind);

// A movie that cannot be played or silenced as it stands: its compressed
// data is damaged, or it is of a kind we cannot decompress. The message
// names the file and says what is wrong.
class MovieError : public Exception {
public:
    MovieError(const std::string& path, std::string reason)
        : Exception(path + ": " + reason), reason_(std::move(reason)) {}
    // What is wrong, without the file's name.
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

// The largest uncompressed movie we inflate: a lying length or a stream that
// expands without end cannot make us hold more.
inline constexpr uint64_t kMaxInflatedMovie = uint64_t{128} << 20;

// Signature, version and file length come before the frame rectangle.
inline constexpr size_t kMovieRectOffset = 8;
// Bytes from the start of a movie to its first tag (the header: frame
// rectangle, frame rate and frame count included), given the rectangle's first byte.
size_t MovieHeaderSize(uint8_t rectFirstByte);

// Where a movie lies inside a file: the whole file, or the movie appended to a projector.
struct MovieRegion {
    uint64_t Offset = 0;
    uint64_t Length = 0;
};

// The first `want` bytes behind the header of a compressed movie, inflated
// from no more than the first 64 KiB of its data: fewer when the movie or its
// stream ends or breaks first. For reading the header without the rest.
std::vector<uint8_t> InflateStart(File& file, const MovieRegion& movie, size_t want);

// The whole movie uncompressed: the header with signature "FWS" and its file
// length, then the inflated body. Throws MovieError (naming `name`) when the
// stream is damaged, ends before the length its header states, holds less
// than that length, or would inflate beyond kMaxInflatedMovie. Data behind
// the stated length is left out, as players do. Memory grows with the data
// inflated, never with what the header claims.
std::vector<uint8_t> InflateMovie(File& file, const MovieRegion& movie, const std::string& name);

// The same checks as InflateMovie, for the player before it shows the
// movie, but keeping none of the data: memory stays the same whatever the size.
void CheckCompressedMovie(File& file, const MovieRegion& movie, const std::string& name);

// The "CWS" form of an uncompressed movie: its version, the file length of
// the uncompressed movie, and a zlib stream of everything behind the header.
std::vector<uint8_t> CompressMovie(std::span<const uint8_t> plainMovie);

}  // namespace qb
