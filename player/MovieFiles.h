#pragma once
#include "player/CompressedMovie.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qb {

// Frame count and frame rectangle of a movie, the rectangle in whole pixels.
struct TMovieInfo {
    struct Rect {
        int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
        bool operator==(const Rect&) const = default;
    };
    int32_t FrameCount = 0;
    Rect FrameRect;
};

// True when the file ends in "movie, 4 bytes, movie length" and that movie
// starts with a movie signature, compressed or not. Missing or unreadable
// files answer false.
bool IsFlashProjector(const std::string& path);

// Copies the movie appended to a projector, as it is, into moviePath. Does
// nothing when the file holds no movie; read or write failures throw qb::Exception.
void ExtractProjectorMovie(const std::string& projectorPath, const std::string& moviePath);

// Fills info from the movie's header, inflating no more of a compressed
// movie than the header takes; leaves it untouched for anything whose header
// cannot be read that way (no movie, an LZMA movie, a file that cannot be opened).
void ReadMovieInfo(const std::string& path, TMovieInfo& info);

// Silences a movie in place: StartSound flags become "stop", button sounds and
// stream blocks get tag codes no player defines. An uncompressed movie keeps
// its length; a zlib-compressed one is inflated, silenced and written back
// compressed, its header's length that of the inflated movie. Files that
// cannot be opened for writing or hold no movie are left alone. A compressed
// movie that cannot be silenced throws MovieError (damaged, or LZMA) and is
// left as it was; so does a failure to write it back (qb::Exception).
void MuteMovie(const std::string& path);

// The start of a movie: its kind, where it lies in the file, and its header
// up to the first tag as if uncompressed (signature "FWS"), as far as it
// could be read. An LZMA movie's header holds just its first 8 bytes as
// they are. Kind NotAMovie when there is no movie.
struct MovieStart {
    MovieKind Kind = MovieKind::NotAMovie;
    MovieRegion Region;
    std::vector<uint8_t> Header;
};
MovieStart ReadMovieStart(const std::string& path);
// The movie appended to a projector.
MovieStart ReadProjectorMovieStart(const std::string& path);

// Throws MovieError when the movie cannot be played as it is: an LZMA movie,
// or compressed data that is damaged or does not match its header. Reads a
// compressed movie through once, keeping none of it; returns at once for
// anything else, including files that are no movie.
void CheckMovie(const std::string& path, const MovieStart& start);
void CheckMovie(const std::string& path);

// Exchanges the red and blue bytes: 0x00RRGGBB <-> 0x00BBGGRR.
uint32_t SwapRedBlue(uint32_t color);

// The in-memory forms the file operations above are built on, for
// uncompressed movies.
bool ParseMovieInfo(std::span<const uint8_t> movie, TMovieInfo& info);
// Returns false when the bytes are not an uncompressed movie (nothing changed).
bool MuteMovieBytes(std::span<uint8_t> movie);

}  // namespace qb
