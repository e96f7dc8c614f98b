/*
 * Maps TextFormat's script properties onto a movie::TextFormat through the kParts table. Each
 * entry in the table names a property, its Kind and the member it stands for. Put converts a
 * script value by Kind and stores it, Read turns a member back into a script value, and Find picks
 * the entry by name for the special-property hooks. Reading or assigning fmt.size therefore goes
 * through the same table. The constructor fills the first thirteen entries from its arguments
 * under constructor rules, while assignments use setter rules, and getTextExtent measures text
 * with a temporary text definition built from the format.
 */
#include "flash/script/builtins/Builtins.h"

#include "flash/movie/Movie.h"
#include "flash/script/TextFormatObject.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qb::script {

namespace {

using movie::TextFormat;

// Kind decides how Put converts a value and which of Part's member pointers it uses.
enum class Kind : uint8_t { Text, Number, Margin, Spacing, Color, Flag, Align, Tabs, Display };

struct Part {
    const char* Name;
    Kind K;
    // Only the pointer matching the entry's Kind is set, and Color, Align, Tabs and Display
    // entries leave all three null because Put and Read handle them directly.
    std::optional<std::string> TextFormat::*Text = nullptr;
    std::optional<double> TextFormat::*Number = nullptr;
    std::optional<bool> TextFormat::*Flag = nullptr;
};

// In the order the constructor takes them, then the rest.
const std::array<Part, 19> kParts{{
    {"font", Kind::Text, &TextFormat::Font},
    {"size", Kind::Number, nullptr, &TextFormat::Size},
    {"color", Kind::Color},
    {"bold", Kind::Flag, nullptr, nullptr, &TextFormat::Bold},
    {"italic", Kind::Flag, nullptr, nullptr, &TextFormat::Italic},
    {"underline", Kind::Flag, nullptr, nullptr, &TextFormat::Underline},
    {"url", Kind::Text, &TextFormat::Url},
    {"target", Kind::Text, &TextFormat::Target},
    {"align", Kind::Align},
    {"leftMargin", Kind::Margin, nullptr, &TextFormat::LeftMargin},
    {"rightMargin", Kind::Margin, nullptr, &TextFormat::RightMargin},
    {"indent", Kind::Spacing, nullptr, &TextFormat::Indent},
    {"leading", Kind::Spacing, nullptr, &TextFormat::Leading},
    {"blockIndent", Kind::Spacing, nullptr, &TextFormat::BlockIndent},
    {"bullet", Kind::Flag, nullptr, nullptr, &TextFormat::Bullet},
    {"kerning", Kind::Flag, nullptr, nullptr, &TextFormat::Kerning},
    {"letterSpacing", Kind::Number, nullptr, &TextFormat::LetterSpacing},
    {"tabStops", Kind::Tabs},
    {"display", Kind::Display},
}};

// A font name longer than this is cut.
constexpr size_t kMaxFontName = 64;

const Part* Find(Runtime& rt, const std::string& name) {
    for (const Part& p : kParts)
        if (SameName(rt.Version(), name, p.Name)) return &p;
    return nullptr;
}

// The constructor cuts numbers toward zero; a setter rounds them (to even
// from version 8) and keeps margins, and before version 8 all spacing, off
// the negative side.
double Whole(Runtime& rt, double n, Kind k, bool setter) {
    if (!std::isfinite(n)) n = 0;
    // Colours are always cut toward zero. A setter at version 8 rounds 2.5 to 2 and 3.5 to 4,
    // while at version 7, or in the constructor, 2.7 becomes 2.
    if (!setter || k == Kind::Color || rt.Version() < 8) n = std::trunc(n);
    else n = std::nearbyint(n);
    // leftMargin = -5 stores 0, and indent = -5 stores 0 before version 8 but -5 from version 8;
    // the constructor keeps both negative.
    if (setter && (k == Kind::Margin || (k == Kind::Spacing && rt.Version() < 8))) n = std::max(n, 0.0);
    return n;
}

void Put(Runtime& rt, TextFormat& f, const Part& p, const Value& v, bool setter) {
    if (p.K == Kind::Display) {
        const std::string s = v.IsString() ? v.S : "";
        // Any other value, including a non-string, gives "block", so display can never be cleared.
        f.Display = s == "inline" || s == "none" ? s : "block";
        return;
    }
    if (p.K == Kind::Align) {
        // Only a known alignment changes it.
        if (v.IsNullish()) {
            // The constructor clears a nullish alignment, but a setter keeps the old one.
            if (!setter) f.Align.reset();
            return;
        }
        // An unknown name leaves the alignment as it was.
        if (auto a = movie::AlignNamed(rt.ToString(v))) f.Align = a;
        return;
    }
    if (v.IsNullish()) {
        switch (p.K) {
            case Kind::Text: (f.*p.Text).reset(); break;
            case Kind::Flag: (f.*p.Flag).reset(); break;
            case Kind::Color: f.Color.reset(); break;
            case Kind::Tabs: f.TabStops.reset(); break;
            // Number, Margin and Spacing entries all reset through the Number pointer.
            default: (f.*p.Number).reset(); break;
        }
        return;
    }
    switch (p.K) {
        case Kind::Text: {
            std::string s = rt.ToString(v);
            if (p.Text == &TextFormat::Font && s.size() > kMaxFontName) {
                size_t cut = kMaxFontName;
                while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
                s.resize(cut);
            }
            f.*p.Text = std::move(s);
            break;
        }
        case Kind::Flag: f.*p.Flag = rt.ToBool(v); break;
        // Colour is cut toward zero and then wrapped by ToUint32, for both the constructor and
        // setters.
        case Kind::Color: f.Color = ToUint32(Whole(rt, rt.ToNumber(v), p.K, setter)); break;
        case Kind::Tabs: {
            std::vector<double> stops;
            // A non-array value stores an empty list rather than clearing the tab stops.
            if (v.IsObject() && v.O->Class() == ObjectClass::Array)
                for (const Value& e : static_cast<ArrayObject*>(v.O)->Elements)
                    stops.push_back(Whole(rt, rt.ToNumber(e), Kind::Number, setter));
            f.TabStops = std::move(stops);
            break;
        }
        default: {
            const double n = rt.ToNumber(v);
            // Letter spacing keeps fractions and only turns non-finite values into 0, while every
            // other number goes through Whole.
            f.*p.Number = p.Number == &TextFormat::LetterSpacing ? (std::isfinite(n) ? n : 0) : Whole(rt, n, p.K, setter);
        }
    }
}

Value Read(Runtime& rt, const TextFormat& f, const Part& p) {
    switch (p.K) {
        // Unset members read as null, so a fresh format shows every property as null except
        // display.
        case Kind::Text: return f.*p.Text ? Value::Str(*(f.*p.Text)) : Value::Null();
        case Kind::Flag: return f.*p.Flag ? Value::Bool(*(f.*p.Flag)) : Value::Null();
        case Kind::Color: return f.Color ? Value::Num(*f.Color) : Value::Null();
        case Kind::Align: return f.Align ? Value::Str(movie::AlignName(*f.Align)) : Value::Null();
        // Display never reads as null, and an unset value reads as "block".
        case Kind::Display: return Value::Str(f.Display.value_or("block"));
        case Kind::Tabs: {
            if (!f.TabStops) return Value::Null();
            std::vector<Value> stops;
            for (double s : *f.TabStops) stops.push_back(Value::Num(s));
            // A new array is built on each read, so changing it leaves the format as it was.
            return Value::Obj(rt.NewArray(std::move(stops)));
        }
        default: return f.*p.Number ? Value::Num(*(f.*p.Number)) : Value::Null();
    }
}

// getTextExtent(text[, width]): the room the text takes in this format,
// in pixels, one line unless a width wraps it, and the field that holds it.
Value GetTextExtent(Runtime& rt, CallArgs& c) {
    // Nothing is measured unless this is a TextFormat and text was given.
    if (!c.This || c.This->Class() != ObjectClass::TextFormat || c.Count() == 0) return Value{};
    const TextFormat& f = static_cast<TextFormatObject*>(c.This)->Format;
    movie::EditTextDef def;
    // Unset parts take defaults: Times New Roman, 12 points, not bold or italic, and no leading.
    def.FontClass = f.Font.value_or("Times New Roman");
    def.Font = rt.GetMovie().Definition().FindFont(def.FontClass, f.Bold.value_or(false), f.Italic.value_or(false));
    // Outlines are used only when the movie defines a matching font.
    def.UseOutlines = def.Font != nullptr;
    def.FontHeight = std::clamp(f.Size.value_or(12), 0.0, 6553.0) * 20;
    def.Leading = f.Leading.value_or(0) * 20;
    // Without a wrap width, this very wide box keeps the text on one line.
    def.Bounds.XMax = 1 << 30;
    const double wrap = c.Count() > 1 ? rt.ToNumber(c.At(1)) : NAN;
    if (std::isfinite(wrap) && wrap > 0) {
        def.WordWrap = def.Multiline = true;
        // The wrap width is capped at a million pixels and converted to twips.
        def.Bounds.XMax = static_cast<int32_t>(std::min(wrap, 1e6) * 20);
    }
    const std::string text = rt.ToString(c.At(0));
    const movie::TextExtent e = movie::MeasureEditText(def, text, rt.Version() >= 6, &rt.GetMovie().MeasuringGlyphs());
    // Measurements come back in twips and are rounded to whole pixels.
    auto px = [](double twips) { return Value::Num(std::round(twips / 20)); };
    Object* o = rt.NewObject();
    rt.Set(o, "ascent", px(e.Ascent));
    rt.Set(o, "descent", px(e.Descent));
    rt.Set(o, "width", px(e.Width));
    rt.Set(o, "height", px(e.Height));
    // The field that shows it: the text and its two-pixel gutter.
    rt.Set(o, "textFieldWidth", std::isfinite(wrap) && wrap > 0 ? Value::Num(std::trunc(wrap)) : px(e.Width + 80));
    rt.Set(o, "textFieldHeight", px(e.Height + 80));
    return Value::Obj(o);
}

Value Construct(Runtime& rt, CallArgs& c) {
    auto* o = rt.Objects().Make<TextFormatObject>(rt.Protos.TextFormat);
    // Arguments after the thirteenth, leading, are ignored, and constructor rules apply: numbers
    // are cut, negatives are kept, and a null alignment is cleared.
    for (size_t i = 0; i < 13 && i < c.Count(); ++i) Put(rt, o->Format, kParts[i], c.At(i), false);
    return Value::Obj(o);
}

}  // namespace

bool TextFormatObject::GetSpecial(Runtime& rt, const std::string& name, Value& out) {
    const Part* p = Find(rt, name);
    if (!p) return false;
    out = Read(rt, Format, *p);
    return true;
}

bool TextFormatObject::SetSpecial(Runtime& rt, const std::string& name, const Value& v) {
    const Part* p = Find(rt, name);
    if (!p) return false;
    Put(rt, Format, *p, v, true);
    return true;
}

bool TextFormatObject::HasSpecial(Runtime& rt, const std::string& name) { return Find(rt, name) != nullptr; }

void TextFormatObject::SpecialKeys(std::vector<std::pair<uint64_t, std::string>>& out) {
    // Every entry in kParts is listed, each paired with 0.
    for (const Part& p : kParts) out.emplace_back(0, p.Name);
}

Value MakeTextFormat(Runtime& rt, const movie::TextFormat& f) {
    auto* o = rt.Objects().Make<TextFormatObject>(rt.Protos.TextFormat);
    // The format is copied in, so changing the object later leaves f as it was.
    o->Format = f;
    return Value::Obj(o);
}

const movie::TextFormat* FormatOf(const Value& v) {
    // Null for anything that is not a TextFormat object, and callers then skip the change.
    if (!v.IsObject() || v.O->Class() != ObjectClass::TextFormat) return nullptr;
    return &static_cast<TextFormatObject*>(v.O)->Format;
}

void InstallTextFormat(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    rt.Protos.TextFormat = proto;
    // The same function handles both a plain call and a construct.
    DefineClass(rt, "TextFormat", Construct, Construct, proto);
    rt.Method(proto, "getTextExtent", GetTextExtent);
}

}  // namespace qb::script
