/*
 * Decodes the placement and removal tags of a timeline into records. It also answers what an
 * object on the stage asks of its links: whether a script mask still holds both ways, its matrix
 * to the stage, and its script path. The first PlaceObject form has fixed fields. The later forms
 * start with flag bytes that say which fields follow, in a fixed order, with clip actions last.
 */
#include "flash/movie/DisplayObject.h"

#include "flash/movie/Clip.h"
#include "flash/swf/Reader.h"

namespace qb::movie {

PlaceRecord ReadPlaceRecord(const swf::Tag& tag, int version) {
    swf::Reader r(tag.Body);
    PlaceRecord p;
    // The first form has no flags: character, depth and matrix always come first, and a colour
    // transform (without alpha) follows only if bytes remain.
    if (tag.Code == swf::tags::PlaceObject) {
        p.CharacterId = r.U16();
        p.Depth = r.U16();
        p.Matrix = r.ReadMatrix();
        if (!r.AtEnd()) p.Cx = r.ReadColorTransform(false);
        return p;
    }
    const uint8_t flags = r.U8();
    uint8_t flags2 = 0;
    if (tag.Code == swf::tags::PlaceObject3) flags2 = r.U8();
    p.Depth = r.U16();
    p.Move = flags & 0x01;
    // This string is read only to get past it; its value is not kept.
    if (tag.Code == swf::tags::PlaceObject3 && ((flags2 & 0x08) || ((flags2 & 0x10) && (flags & 0x02))))
        r.String();  // class name
    if (flags & 0x02) p.CharacterId = r.U16();
    if (flags & 0x04) p.Matrix = r.ReadMatrix();
    if (flags & 0x08) p.Cx = r.ReadColorTransform(true);
    if (flags & 0x10) p.Ratio = r.U16();
    if (flags & 0x20) p.Name = r.String();
    if (flags & 0x40) p.ClipDepth = r.U16();
    if (tag.Code == swf::tags::PlaceObject3) {
        if (flags2 & 0x01) p.Filters = swf::ReadFilterList(r);
        if (flags2 & 0x02) p.Blend = render::BlendModeOf(r.U8());
        if (flags2 & 0x04) p.CacheAsBitmap = r.U8() != 0;
        if (flags2 & 0x20) r.U8();  // visible
        if (flags2 & 0x40) {
            swf::Rgba c = r.ReadRgba();
            c.A = 255;  // opaque whatever the alpha says
            p.OpaqueBackground = c;
        }
    }
    // Clip actions follow only under flag 0x80, and never once the reader has run past the body.
    if (!(flags & 0x80) || r.Overrun()) return p;
    // From version 6 on, event words are 32 bits. A reserved U16 and the word of all events come
    // first and are read only to be skipped.
    const bool wide = version >= 6;
    r.U16();
    wide ? r.U32() : r.U16();
    while (!r.AtEnd() && !r.Overrun()) {
        ClipAction a;
        a.Events = wide ? r.U32() : r.U16();
        // A zero event word is the end record of the list.
        if (!a.Events || r.Overrun()) break;
        // The size counts the key byte too, so taking the key shrinks it by one.
        uint32_t size = r.U32();
        if (a.Events & EventKeyPress && size > 0) {
            a.Key = r.U8();
            --size;
        }
        const size_t at = tag.Body.size() - r.Remaining();
        // An action whose size runs past the body ends the list and is not kept. The kept Code is
        // a span into tag.Body, so it is valid only while that storage lives.
        if (r.Overrun() || size > tag.Body.size() - at) break;
        a.Code = tag.Body.subspan(at, size);
        r.Skip(size);
        p.Actions.push_back(a);
    }
    return p;
}

int ReadRemoveDepth(const swf::Tag& tag) {
    swf::Reader r(tag.Body);
    // RemoveObject carries a character id before the depth; RemoveObject2 has only the depth.
    if (tag.Code == swf::tags::RemoveObject) r.U16();
    return r.U16();
}

std::shared_ptr<DisplayObject> DisplayObject::ScriptMask() const {
    // A mask counts only while each side points at the other and the mask is not removed; a
    // one-sided link yields null.
    auto mask = MaskedBy.lock();
    return mask && !mask->Removed && mask->Masking.lock().get() == this ? mask : nullptr;
}

bool DisplayObject::IsScriptMask() const {
    auto masked = Masking.lock();
    return masked && !masked->Removed && masked->MaskedBy.lock().get() == this;
}

swf::Matrix DisplayObject::ToStage() const {
    swf::Matrix m = Matrix;
    // Parents' matrices go on the left: for c inside b inside a, the result is a * b * c.
    for (const DisplayObject* p = Parent; p; p = p->Parent) m = p->Matrix * m;
    return m;
}

std::string DisplayObject::Path() const {
    // The parentless root names itself "_level0"; each level below appends "." and its Name.
    if (!Parent) return "_level0";
    return Parent->Path() + "." + Name;
}

}  // namespace qb::movie
