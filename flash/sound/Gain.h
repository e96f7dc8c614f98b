#pragma once
#include <cstdint>
#include <span>

namespace qb::sound {

// How much of each input channel goes to each speaker, as scripts set it
// through a Sound's volume, pan and transform (1 is all of it).
struct Gain {
    float LL = 1, LR = 0;  // into the left speaker: of the left input, of the right
    float RL = 0, RR = 1;  // into the right speaker: of the left input, of the right

    bool Unity() const { return LL == 1 && LR == 0 && RL == 0 && RR == 1; }
    // This gain heard through `outer` (a clip's sounds through the movie's).
    Gain Then(const Gain& outer) const {
        return {outer.LL * LL + outer.LR * RL, outer.LL * LR + outer.LR * RR,
                outer.RL * LL + outer.RR * RL, outer.RL * LR + outer.RR * RR};
    }
    // Adds interleaved stereo `in`, so weighed, into `out` (same length).
    void AddInto(std::span<const int32_t> in, std::span<int32_t> out) const {
        for (size_t i = 0; i + 1 < in.size() && i + 1 < out.size(); i += 2) {
            const float l = static_cast<float>(in[i]), r = static_cast<float>(in[i + 1]);
            out[i] += static_cast<int32_t>(l * LL + r * LR);
            out[i + 1] += static_cast<int32_t>(l * RL + r * RR);
        }
    }
};

}  // namespace qb::sound
