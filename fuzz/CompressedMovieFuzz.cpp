// Compressed movies against their plain form. Silencing the compressed form
// of a movie must give exactly its silenced plain form, compressed again;
// the same movie cut short, changed or given another stated length may fail,
// but only with MovieError, and then the file stays as it was.
//
// The first two input bytes choose the damage (bit 0: cut, bit 1: a changed
// byte, bit 2: another stated length) and where it goes; the rest is the
// plain movie behind its signature.
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "player/MovieFiles.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

const std::string& FilePath() {
    static const std::string path = qb::fs::TempDirectory() + "qb-fuzz-cws-" + std::to_string(getpid()) + ".swf";
    return path;
}

std::vector<uint8_t> Inflated(const std::string& path) {
    qb::File file = qb::File::Open(path, qb::File::Mode::Read);
    Check(static_cast<bool>(file));
    return qb::InflateMovie(file, {0, *file.Size()}, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 + 8) return 0;
    const uint8_t damage = data[0] & 7, where = data[1];
    std::vector<uint8_t> plain(data + 2, data + size);
    plain[0] = 'F', plain[1] = 'W', plain[2] = 'S';
    const auto length = static_cast<uint32_t>(plain.size());
    for (int i = 0; i < 4; ++i) plain[4 + i] = static_cast<uint8_t>(length >> (8 * i));

    std::vector<uint8_t> packed = qb::CompressMovie(plain);
    const size_t body = packed.size() - 8;
    if (damage & 1) packed.resize(8 + body * where / 256);
    if ((damage & 2) && packed.size() > 8) packed[8 + where % (packed.size() - 8)] ^= static_cast<uint8_t>(where | 1);
    if (damage & 4) packed[4 + where % 4] ^= static_cast<uint8_t>(where | 1);

    const std::string& path = FilePath();
    Check(qb::WriteWholeFile(path, packed));

    qb::TMovieInfo plainInfo, packedInfo;
    const bool measurable = qb::ParseMovieInfo(plain, plainInfo);
    qb::ReadMovieInfo(path, packedInfo);
    if (damage == 0 && measurable)
        Check(packedInfo.FrameCount == plainInfo.FrameCount && packedInfo.FrameRect == plainInfo.FrameRect);

    bool failed = false;
    try {
        qb::MuteMovie(path);
    } catch (const qb::MovieError&) {
        failed = true;
        Check(*qb::ReadWholeFile(path) == packed);
    }
    if (damage == 0) {
        // Whole data fails only for want of a whole header.
        Check(failed == !measurable);
        if (!failed) {
            std::vector<uint8_t> silenced = plain;
            qb::MuteMovieBytes(silenced);
            Check(Inflated(path) == silenced);
        }
    }
    if (!failed) {
        // What muting accepted, or wrote, is a movie the players accept.
        qb::CheckMovie(path);
    }
    qb::fs::RemoveFile(path);
    return 0;
}
