// Script bytecode from anywhere: the input is a frame script (its first
// byte picks the movie's version) run on the first frames of a movie; the
// runtime must neither crash nor hang nor grow without bound.
#include "flash/movie/Movie.h"

#include <cstdint>
#include <vector>

namespace {

void U16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void U32(std::vector<uint8_t>& out, uint32_t v) {
    U16(out, v & 0xFFFF);
    U16(out, v >> 16);
}

// A movie of two frames, each running `script`.
std::vector<uint8_t> MovieWith(uint8_t version, const uint8_t* script, size_t size) {
    std::vector<uint8_t> m = {'F', 'W', 'S', version, 0, 0, 0, 0};
    m.push_back(0x00);  // an empty frame rectangle: five bits of zero size
    U16(m, 12 << 8);
    U16(m, 2);
    for (int frame = 0; frame < 2; ++frame) {
        U16(m, 12 << 6 | 0x3F);  // DoAction, long form
        U32(m, static_cast<uint32_t>(size + 1));
        m.insert(m.end(), script, script + size);
        m.push_back(0);
        U16(m, 1 << 6);  // ShowFrame
    }
    U16(m, 0);
    const uint32_t length = static_cast<uint32_t>(m.size());
    for (int i = 0; i < 4; ++i) m[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t version = static_cast<uint8_t>(4 + data[0] % 5);
    qb::swf::LoadError error;
    auto def = qb::movie::MovieDef::Load(MovieWith(version, data + 1, size - 1), error);
    if (!def) return 0;
    qb::movie::Movie movie(def);
    for (int i = 0; i < 3; ++i) movie.Tick();
    return 0;
}
