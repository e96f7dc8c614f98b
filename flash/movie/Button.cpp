#include "flash/movie/Button.h"

#include "flash/swf/Reader.h"

namespace qb::movie {
namespace {

// Filters are not drawn, but their list sits between a part's colour
// transform and its blend mode, so each is stepped over by its size.
void SkipFilters(swf::Reader& r) {
    const unsigned count = r.U8();
    for (unsigned i = 0; i < count && !r.Overrun(); ++i) {
        switch (r.U8()) {
            case 0: r.Skip(23); break;  // drop shadow
            case 1: r.Skip(9); break;   // blur
            case 2: r.Skip(15); break;  // glow
            case 3: r.Skip(27); break;  // bevel
            case 4:                     // gradient glow
            case 7:                     // gradient bevel
                r.Skip(size_t{r.U8()} * 5 + 19);
                break;
            case 5: {  // convolution
                const size_t cells = size_t{r.U8()} * r.U8();
                r.Skip(8 + cells * 4 + 5);
                break;
            }
            case 6: r.Skip(80); break;  // colour matrix
            default: r.Skip(r.Remaining() + 1); return;  // unknown size: the list cannot be followed
        }
    }
}

}  // namespace

ButtonDef ReadButton(swf::Reader& r, int version) {
    ButtonDef button;
    size_t actionsAt = 0;
    if (version >= 2) {
        button.TrackAsMenu = r.U8() & 1;
        const size_t offsetAt = r.Position();
        const uint16_t offset = r.U16();
        if (offset) actionsAt = offsetAt + offset;
    }
    for (;;) {
        const uint8_t flags = r.U8();
        if (flags == 0 || r.Overrun()) break;
        ButtonDef::Part part;
        part.CharacterId = r.U16();
        part.Depth = r.U16();
        part.Matrix = r.ReadMatrix();
        if (version >= 2) {
            part.Cx = r.ReadColorTransform(true);
            if (flags & 0x10) SkipFilters(r);
            if (flags & 0x20) r.U8();  // blend mode
        }
        if (r.Overrun()) break;
        if (flags & 0x01) button.Up.push_back(part);
        if (flags & 0x02) button.Over.push_back(part);
        if (flags & 0x04) button.Down.push_back(part);
        if (flags & 0x08) button.Hit.push_back(part);
    }
    if (r.Overrun()) return button;
    if (version < 2) {
        // The first form has one script, run as the button is released.
        const auto code = r.Rest();
        if (!code.empty()) button.Actions.push_back({ButtonDef::OverDownToOverUp, 0, code});
        return button;
    }
    if (!actionsAt) return button;
    r.Seek(actionsAt);
    // Each record gives its size (0 on the last) and its conditions.
    for (int guard = 0; guard < 4096 && !r.AtEnd(); ++guard) {
        const size_t at = r.Position();
        const uint16_t size = r.U16();
        const uint16_t conditions = r.U16();
        if (r.Overrun()) break;
        const auto code = size ? r.Take(size >= 4 ? size - 4u : 0u) : r.Rest();
        if (r.Overrun()) break;
        button.Actions.push_back({static_cast<uint16_t>(conditions & 0x1ff), static_cast<uint8_t>(conditions >> 9), code});
        if (!size) break;
        r.Seek(at + size);
    }
    return button;
}

void ReadButtonSounds(swf::Reader& r, ButtonDef& button) {
    for (ButtonDef::Sound& s : button.Sounds) {
        const uint16_t id = r.U16();
        ButtonDef::Sound read{id, {}};
        if (id) read.Info = sound::ReadSoundInfo(r);
        if (r.Overrun()) return;
        s = read;
    }
}

}  // namespace qb::movie
