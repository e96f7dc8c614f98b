/*
 * Answers script reads and writes of a text field's own properties through a fixed table of names,
 * getters and optional setters. GetFieldProperty and SetFieldProperty look a name up with
 * SameName, so case matters only from version 7. After a setter runs, Changed copies the first
 * character's format into the field definition, touches the field and marks the movie dirty.
 * Getters that depend on the text first call Sync, so a bound variable's current value replaces
 * what the field shows; measuring getters then lay out a plain copy of the definition. Text
 * written by scripts goes back to the bound variable through StoreFieldVariable.
 */
#include "flash/script/TextFieldProperties.h"

#include "flash/movie/Clip.h"
#include "flash/movie/EditField.h"
#include "flash/movie/FieldText.h"
#include "flash/movie/Movie.h"
#include "flash/script/Runtime.h"

#include <array>
#include <cctype>
#include <cmath>

namespace qb::script {

namespace {

using movie::EditField;

// The unsigned char cast keeps bytes above 127 from reaching tolower as negative values; letters
// are lowered one byte at a time.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Packs a colour as 0xRRGGBB and drops alpha, e.g. R=0x12, G=0x34, B=0x56 gives 0x123456.
uint32_t Rgb(const swf::Rgba& c) {
    return static_cast<uint32_t>(c.R) << 16 | static_cast<uint32_t>(c.G) << 8 | c.B;
}

// The reverse of Rgb: bits above the low 24 are ignored (0x1FF0000 gives R=0xFF, G=0, B=0) and
// alpha is always 255.
swf::Rgba Colour(uint32_t rgb) {
    return {static_cast<uint8_t>(rgb >> 16 & 0xFF), static_cast<uint8_t>(rgb >> 8 & 0xFF), static_cast<uint8_t>(rgb & 0xFF),
            255};
}

// The clip and name a field's variable path names ("a", "_root.a", "/b:a").
movie::Clip* VariableOwner(Runtime& rt, EditField& f, std::string& name, std::shared_ptr<movie::DisplayObject>& keep) {
    name = f.Def().VariableName;
    if (name.empty() || !f.Parent) return nullptr;
    // The path splits at its last ':' or '.', so "/b:a" resolves "/b" against the field's parent
    // and names "a", and "_root.x.a" resolves "_root.x". A path with neither names a variable on
    // the parent.
    if (const size_t cut = name.find_last_of(":."); cut != std::string::npos) {
        // `keep` holds the resolved object so the raw clip pointer returned stays valid while the
        // caller uses it; a target that does not resolve, or is no clip, gives null.
        keep = rt.ResolveTarget(name.substr(0, cut), *f.Parent);
        name = name.substr(cut + 1);
        return keep ? keep->AsClip() : nullptr;
    }
    return f.Parent;
}

// The flag passed to DecodeText is set from version 6 on.
std::u32string Decode(Runtime& rt, const std::string& s) { return movie::DecodeText(s, rt.Version() >= 6); }

// The bound variable's value, when the field shows it, becomes its text.
void Sync(Runtime& rt, EditField& f) {
    // Fields with no bound variable keep their own text.
    if (f.Def().VariableName.empty()) return;
    const std::string shown = movie::FieldText(f, rt.GetMovie());
    const std::u32string text = Decode(rt, shown);
    // Unchanged text returns early, so reading a property does not reset the field's text and
    // formatting.
    if (text == f.Rich().Chars) return;
    // An HTML field parses the variable's value as markup; a plain field takes it literally, tags
    // and all.
    if (f.Def().Html) f.SetHtml(text);
    else f.SetText(text);
}

void Changed(Runtime& rt, EditField& f) {
    // The first character's format is copied into the definition before the field is touched, so
    // the redraw sees the new font, size and colour.
    ShowFieldFormat(rt, f);
    f.Touch();
    rt.GetMovie().MarkDirty();
}

// Measures a copy of the definition with Html cleared, because Rich().Chars already holds the text
// with markup removed; Sync runs first so the extent matches what is shown.
movie::TextExtent Measure(Runtime& rt, EditField& f) {
    Sync(rt, f);
    movie::EditTextDef plain = f.Def();
    plain.Html = false;  // the field's text is plain already
    return movie::MeasureEditText(plain, movie::EncodeText(f.Rich().Chars, f.Utf8()), f.Utf8(),
                                  &rt.GetMovie().MeasuringGlyphs());
}

// The last line that can be first on screen, never below 1: 10 lines with 4 visible give 7; 3
// lines with 4 visible give 1.
int MaxScroll(const movie::TextExtent& e) { return std::max(1, e.Lines - e.Visible + 1); }

// The first line shown: as set, within what the text allows.
int Scrolled(Runtime& rt, EditField& f) { return std::clamp(f.Scroll, 1, MaxScroll(Measure(rt, f))); }

// One row of the property table; a null Set makes the property read only.
struct Prop {
    const char* Name;
    Value (*Get)(Runtime&, EditField&);
    void (*Set)(Runtime&, EditField&, const Value&);  // null: read only
};

Value Flag(bool b) { return Value::Bool(b); }

// true gives "left" and false "none"; strings match "left", "right" or "center" in any case, and
// anything else gives "none". The definition's AutoSize flag is kept in step with the mode.
void SetAutoSize(Runtime& rt, EditField& f, const Value& v) {
    std::string mode = "none";
    if (v.K == Value::Kind::Bool) mode = v.B ? "left" : "none";
    else if (const std::string s = Lower(rt.ToString(v)); s == "left" || s == "right" || s == "center") mode = s;
    f.AutoSize = mode;
    f.Def().AutoSize = mode != "none";
}

// The colour is masked to 24 bits (0x1FF0000 becomes 0xFF0000) and goes to every existing
// character, to NewFormat for text added later, and to the definition. The getter reads it back
// from the first character.
void SetTextColor(Runtime& rt, EditField& f, const Value& v) {
    const uint32_t rgb = ToUint32(rt.ToNumber(v)) & 0xFFFFFF;
    movie::TextFormat colour;
    colour.Color = rgb;
    f.NewFormat.Color = rgb;
    f.ApplyFormat(0, f.Rich().Chars.size(), colour);
    f.Def().Color = Colour(rgb);
}

// Truncates toward zero, so -2.7 gives -2; NaN and infinities give 0 so the callers' clamps get a
// finite number.
double Whole(Runtime& rt, const Value& v) {
    const double n = rt.ToNumber(v);
    return std::isfinite(n) ? std::trunc(n) : 0;
}

// Find returns the first row whose name matches, and FieldPropertyNames lists the rows in this
// order. The array size must equal the number of rows.
const std::array<Prop, 27> kProps{{
    {"text", [](Runtime& rt, EditField& f) { return Value::Str(FieldTextValue(rt, f)); },
     [](Runtime& rt, EditField& f, const Value& v) { SetFieldText(rt, f, rt.ToString(v)); }},
    {"htmlText",
     [](Runtime& rt, EditField& f) {
         // HTML fields return their markup; plain fields return their text encoded as for the
         // version, with no markup added.
         Sync(rt, f);
         return Value::Str(f.Def().Html ? f.Html() : movie::EncodeText(f.Rich().Chars, rt.Version() >= 6));
     },
     [](Runtime& rt, EditField& f, const Value& v) {
         // Unlike SetFieldText, this setter does not write the bound variable.
         const std::u32string s = Decode(rt, rt.ToString(v));
         if (f.Def().Html) f.SetHtml(s);
         else f.SetText(s);
     }},
    {"html", [](Runtime&, EditField& f) { return Flag(f.Def().Html); },
     [](Runtime& rt, EditField& f, const Value& v) { f.Def().Html = rt.ToBool(v); }},
    {"textColor", [](Runtime&, EditField& f) { return Value::Num(f.FormatOf(0, 1).Color.value_or(0)); }, SetTextColor},
    {"background", [](Runtime&, EditField& f) { return Flag(f.Def().Background); },
     [](Runtime& rt, EditField& f, const Value& v) { f.Def().Background = rt.ToBool(v); }},
    {"backgroundColor", [](Runtime&, EditField& f) { return Value::Num(Rgb(f.Def().BackgroundColor)); },
     [](Runtime& rt, EditField& f, const Value& v) { f.Def().BackgroundColor = Colour(ToUint32(rt.ToNumber(v))); }},
    {"border", [](Runtime&, EditField& f) { return Flag(f.Def().Border); },
     [](Runtime& rt, EditField& f, const Value& v) { f.Def().Border = rt.ToBool(v); }},
    {"borderColor", [](Runtime&, EditField& f) { return Value::Num(Rgb(f.Def().BorderColor)); },
     [](Runtime& rt, EditField& f, const Value& v) { f.Def().BorderColor = Colour(ToUint32(rt.ToNumber(v))); }},
    {"autoSize", [](Runtime&, EditField& f) { return Value::Str(f.AutoSize); }, SetAutoSize},
    {"wordWrap", [](Runtime&, EditField& f) { return Flag(f.Def().WordWrap); },
     [](Runtime& rt, EditField& f, const Value& v) { f.Def().WordWrap = rt.ToBool(v); }},
    {"multiline", [](Runtime&, EditField& f) { return Flag(f.Def().Multiline); },
     [](Runtime& rt, EditField& f, const Value& v) { f.Def().Multiline = rt.ToBool(v); }},
    {"selectable", [](Runtime&, EditField& f) { return Flag(!f.Def().NoSelect); },
     [](Runtime& rt, EditField& f, const Value& v) { f.Def().NoSelect = !rt.ToBool(v); }},
    {"type", [](Runtime&, EditField& f) { return Value::Str(f.Def().ReadOnly ? "dynamic" : "input"); },
     [](Runtime& rt, EditField& f, const Value& v) {
         // Anything but the two kinds leaves it as it is.
         const std::string s = Lower(rt.ToString(v));
         // ReadOnly set means "dynamic" and clear means "input".
         if (s == "input" || s == "dynamic") f.Def().ReadOnly = s == "dynamic";
     }},
    {"variable",
     [](Runtime&, EditField& f) {
         const std::string& name = f.Def().VariableName;
         // An unbound field reads null rather than empty text.
         return name.empty() ? Value::Null() : Value::Str(name);
     },
     [](Runtime& rt, EditField& f, const Value& v) {
         // null or undefined unbinds the field by clearing the name.
         f.Def().VariableName = v.IsNullish() ? "" : rt.ToString(v);
         // A variable not yet set takes the field's text; one set already
         // shows in the field.
         std::string name;
         std::shared_ptr<movie::DisplayObject> keep;
         if (movie::Clip* owner = VariableOwner(rt, f, name, keep)) {
             Object* face = rt.Face(*owner);
             // Only an undefined variable is overwritten; a defined one is left for Sync to show
             // on the next read.
             if (rt.Get(face, name).IsUndefined())
                 rt.Set(face, name, Value::Str(movie::EncodeText(f.Rich().Chars, rt.Version() >= 6)));
         }
     }},
    {"maxChars",
     [](Runtime&, EditField& f) { return f.Def().MaxLength ? Value::Num(f.Def().MaxLength) : Value::Null(); },
     [](Runtime& rt, EditField& f, const Value& v) {
         // The count is clamped to fit uint16_t: 70000 stores 65535, and -5 or NaN stores 0.
         f.Def().MaxLength = static_cast<uint16_t>(std::clamp(Whole(rt, v), 0.0, 65535.0));
     }},
    {"length",
     [](Runtime& rt, EditField& f) {
         Sync(rt, f);
         // Counts characters rather than bytes, since Rich().Chars holds one code point per
         // element.
         return Value::Num(static_cast<double>(f.Rich().Chars.size()));
     },
     nullptr},
    {"embedFonts", [](Runtime&, EditField& f) { return Flag(f.Def().UseOutlines); },
     [](Runtime& rt, EditField& f, const Value& v) { f.Def().UseOutlines = rt.ToBool(v); }},
    {"restrict",
     [](Runtime& rt, EditField& f) {
         // Unset reads null; a set filter is encoded back to text as for the version.
         return f.Restrict ? Value::Str(movie::EncodeText(*f.Restrict, rt.Version() >= 6)) : Value::Null();
     },
     [](Runtime& rt, EditField& f, const Value& v) {
         // null or undefined clears the filter; any other value is decoded and stored.
         if (v.IsNullish()) f.Restrict.reset();
         else f.Restrict = Decode(rt, rt.ToString(v));
     }},
    {"password", [](Runtime&, EditField& f) { return Flag(f.Def().Password); },
     [](Runtime& rt, EditField& f, const Value& v) { f.Def().Password = rt.ToBool(v); }},
    {"condenseWhite", [](Runtime&, EditField& f) { return Flag(f.CondenseWhite); },
     [](Runtime& rt, EditField& f, const Value& v) { f.CondenseWhite = rt.ToBool(v); }},
    {"scroll", [](Runtime& rt, EditField& f) { return Value::Num(Scrolled(rt, f)); },
     [](Runtime& rt, EditField& f, const Value& v) { f.Scroll = static_cast<int>(std::clamp(Whole(rt, v), 1.0, 1e6)); }},
    {"hscroll", [](Runtime&, EditField& f) { return Value::Num(f.HScroll); },
     [](Runtime& rt, EditField& f, const Value& v) { f.HScroll = static_cast<int>(std::clamp(Whole(rt, v), 0.0, 1e6)); }},
    {"maxscroll", [](Runtime& rt, EditField& f) { return Value::Num(MaxScroll(Measure(rt, f))); }, nullptr},
    {"bottomScroll",
     [](Runtime& rt, EditField& f) {
         // The last visible line is the first shown plus the visible count minus one, capped at
         // the line count and never below 1. With scroll 3, 4 lines visible and 5 lines of text it
         // gives min(5, 6) = 5.
         const movie::TextExtent e = Measure(rt, f);
         return Value::Num(std::max(1, std::min(e.Lines, Scrolled(rt, f) + e.Visible - 1)));
     },
     nullptr},
    {"maxhscroll",
     [](Runtime& rt, EditField& f) {
         // What of the widest line does not fit, in whole pixels.
         const double room = f.Def().Bounds.Width() - 80;
         // Measures are in twentieths of a pixel; 80 of them (4 pixels) are taken off the field's
         // width. A width of 2080 leaves room 2000, so text 2500 wide gives trunc(500 / 20) = 25,
         // and text that fits gives 0.
         return Value::Num(std::max(0.0, std::trunc((Measure(rt, f).Width - room) / 20)));
     },
     nullptr},
    {"textWidth", [](Runtime& rt, EditField& f) { return Value::Num(std::trunc(Measure(rt, f).Width / 20)); }, nullptr},
    {"textHeight", [](Runtime& rt, EditField& f) { return Value::Num(std::trunc(Measure(rt, f).Height / 20)); }, nullptr},
}};

// A linear scan of the table; SameName makes the match case-insensitive before version 7.
const Prop* Find(Runtime& rt, const std::string& name) {
    for (const Prop& p : kProps)
        if (SameName(rt.Version(), name, p.Name)) return &p;
    return nullptr;
}

}  // namespace

// Sync first, so a bound field returns its variable's current value, encoded as for the movie's
// version.
std::string FieldTextValue(Runtime& rt, EditField& field) {
    Sync(rt, field);
    return movie::EncodeText(field.Rich().Chars, rt.Version() >= 6);
}

void ShowFieldFormat(Runtime& rt, EditField& f) {
    // Only attributes the first character sets override the definition; unset ones leave the
    // definition as it is.
    const movie::TextFormat first = f.FormatOf(0, 1);
    movie::EditTextDef& def = f.Def();
    // A font is looked up again only when its name differs from the current one, using the first
    // character's bold and italic, which default to false.
    if (first.Font && (!def.Font || def.Font->Name != *first.Font)) {
        def.Font = rt.GetMovie().Definition().FindFont(*first.Font, first.Bold.value_or(false), first.Italic.value_or(false));
        def.FontClass = *first.Font;
    }
    if (first.Color) def.Color = Colour(*first.Color);
    // Point sizes are clamped to 0..6553 before scaling by 20, so the stored height is at most
    // 131060.
    if (first.Size) def.FontHeight = std::clamp(*first.Size, 0.0, 6553.0) * 20;
    if (first.Align) def.Align = *first.Align;
    // Margins, indent and leading are also scaled by 20 from the format's units to the
    // definition's.
    if (first.LeftMargin) def.LeftMargin = *first.LeftMargin * 20;
    if (first.RightMargin) def.RightMargin = *first.RightMargin * 20;
    if (first.Indent) def.Indent = *first.Indent * 20;
    if (first.Leading) def.Leading = *first.Leading * 20;
}

void SetFieldText(Runtime& rt, EditField& field, const std::string& text) {
    // The text is always set plain, even on an HTML field, so tags show literally.
    field.SetText(Decode(rt, text));
    StoreFieldVariable(rt, field);
}

void StoreFieldVariable(Runtime& rt, EditField& field) {
    std::string name;
    std::shared_ptr<movie::DisplayObject> keep;
    // The variable is written only when the path resolves to a clip; the movie is marked dirty
    // either way.
    if (movie::Clip* owner = VariableOwner(rt, field, name, keep))
        rt.Set(rt.Face(*owner), name, Value::Str(movie::EncodeText(field.Rich().Chars, rt.Version() >= 6)));
    rt.GetMovie().MarkDirty();
}

bool GetFieldProperty(Runtime& rt, EditField& field, const std::string& name, Value& out) {
    const Prop* p = Find(rt, name);
    // An unknown name returns false and leaves `out` untouched.
    if (!p) return false;
    out = p->Get(rt, field);
    return true;
}

bool SetFieldProperty(Runtime& rt, EditField& field, const std::string& name, const Value& v) {
    const Prop* p = Find(rt, name);
    if (!p) return false;
    // A read-only property still returns true but changes nothing, and Changed runs only after a
    // setter has run.
    if (p->Set) {
        p->Set(rt, field, v);
        Changed(rt, field);
    }
    return true;
}

void FieldPropertyNames(std::vector<std::string>& out) {
    // Appends without clearing `out`, in table order.
    for (const Prop& p : kProps) out.emplace_back(p.Name);
}

}  // namespace qb::script
