/*
 * Serves the picture properties of a display object (blendMode, cacheAsBitmap, filters,
 * scrollRect, opaqueBackground) to scripts of movie version 8 on. Both functions return false for
 * earlier versions or for any other name. Reading builds fresh script values from the object's
 * fields, converting twips to pixels. Writing converts the script value back into those fields
 * and, for every property but cacheAsBitmap, marks the movie dirty so it is redrawn.
 */
#include "flash/script/PictureProperties.h"

#include "flash/movie/DisplayObject.h"
#include "flash/movie/Movie.h"
#include "flash/script/Runtime.h"
#include "flash/script/builtins/Builtins.h"
#include "flash/script/builtins/FilterClasses.h"

#include <algorithm>
#include <cmath>

namespace qb::script {

// Each handled name returns true even when the field is empty; for example, a missing scrollRect
// reads as the default Value.
bool GetPictureProperty(Runtime& rt, movie::DisplayObject& d, const std::string& name, Value& out) {
    if (rt.Version() < 8) return false;
    if (name == "blendMode") {
        out = Value::Str(std::string(render::BlendModeName(d.Blend)));
        return true;
    }
    if (name == "cacheAsBitmap") {
        out = Value::Bool(d.CacheAsBitmap);
        return true;
    }
    if (name == "filters") {
        // Copies: changing what a script got changes nothing until it is
        // given back.
        std::vector<Value> list;
        for (const swf::Filter& f : d.Filters) list.push_back(FilterValue(rt, f));
        out = Value::Obj(rt.NewArray(std::move(list)));
        return true;
    }
    if (name == "scrollRect") {
        const auto& r = d.ScrollRect;
        // Rectangles are held in twips, 20 to a pixel: XMin 200 and width 100 read as x 10 and
        // width 5.
        out = r ? NewGeom(rt, "Rectangle", {Value::Num(r->XMin / 20.0), Value::Num(r->YMin / 20.0),
                                            Value::Num(r->Width() / 20.0), Value::Num(r->Height() / 20.0)})
                : Value();
        return true;
    }
    if (name == "opaqueBackground") {
        const auto& c = d.OpaqueBackground;
        // Packs the colour as 0xRRGGBB, dropping alpha: R 255, G 136, B 0 gives 16746496.
        out = c ? Value::Num(static_cast<double>(c->R << 16 | c->G << 8 | c->B)) : Value();
        return true;
    }
    return false;
}

bool SetPictureProperty(Runtime& rt, movie::DisplayObject& d, const std::string& name, const Value& v) {
    if (rt.Version() < 8) return false;
    if (name == "blendMode") {
        // A mode's number or its name; anything else leaves the mode as it is.
        if (v.IsNumber()) {
            // Only finite numbers from 0 to 14 are taken; 2.7 truncates to 2, while -1 and NaN are
            // ignored.
            if (std::isfinite(v.N) && v.N >= 0 && v.N <= 14) d.Blend = render::BlendModeOf(static_cast<unsigned>(v.N));
        } else if (v.IsString()) {
            if (auto mode = render::BlendModeNamed(v.S)) d.Blend = *mode;
        }
        // The redraw is requested even when the value was refused.
        rt.GetMovie().MarkDirty();
        return true;
    }
    if (name == "cacheAsBitmap") {
        d.CacheAsBitmap = rt.ToBool(v);
        return true;
    }
    if (name == "filters") {
        // An array's filter objects, in order; anything else in it is passed over.
        if (!v.IsObject() || v.O->Class() != ObjectClass::Array) return true;
        std::vector<swf::Filter> filters;
        const double n = rt.ToNumber(rt.GetMember(v, "length"));
        // At most 64 entries are read. A length that is NaN or not above zero reads none, so the
        // filters are emptied.
        for (int i = 0; i < n && i < 64; ++i) {
            swf::Filter f;
            if (FilterOf(rt, rt.GetMember(v, std::to_string(i)), f)) filters.push_back(std::move(f));
        }
        d.Filters = std::move(filters);
        rt.GetMovie().MarkDirty();
        return true;
    }
    if (name == "scrollRect") {
        // Any object with a position and a size; anything else takes the
        // rectangle away.
        if (!v.IsObject()) {
            d.ScrollRect.reset();
        } else {
            auto twips = [&](const char* field) {
                const double n = NumberOf(rt, v, field) * 20;
                // NaN and infinities become 0. Clamping to ±1e9 keeps x plus a width, each at most
                // 1e9, inside int32.
                return static_cast<int32_t>(std::isfinite(n) ? std::clamp(n, -1e9, 1e9) : 0);
            };
            const int32_t x = twips("x"), y = twips("y");
            // A negative width or height is made 0: x 10 and width -5 give XMin and XMax both 200.
            d.ScrollRect = swf::Rect{x, x + std::max(0, twips("width")), y, y + std::max(0, twips("height"))};
        }
        rt.GetMovie().MarkDirty();
        return true;
    }
    if (name == "opaqueBackground") {
        // A colour number; undefined or null takes the background away.
        if (v.IsNullish()) {
            d.OpaqueBackground.reset();
        } else {
            // Goes through ToInt32, so -1 becomes 0xFFFFFFFF and gives white. Alpha is always 255.
            const uint32_t rgb = static_cast<uint32_t>(ToInt32(rt.ToNumber(v)));
            d.OpaqueBackground = swf::Rgba{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                           static_cast<uint8_t>(rgb), 255};
        }
        rt.GetMovie().MarkDirty();
        return true;
    }
    return false;
}

}  // namespace qb::script
