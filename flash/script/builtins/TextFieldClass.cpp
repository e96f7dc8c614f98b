/*
 * Adds the TextField prototype methods and MovieClip.createTextField. Each method finds its field
 * through Self, which holds the display object in a shared pointer for the length of the call, and
 * returns undefined when this is not a text field. Edits first load the bound variable's value
 * into the field, then change the rich text and store the result back to the variable. They end in
 * Changed, which updates the shown format, touches the field and marks the movie for redraw.
 */
#include "flash/script/builtins/Builtins.h"

#include "flash/movie/Clip.h"
#include "flash/movie/EditField.h"
#include "flash/movie/Movie.h"
#include "flash/script/TextFieldProperties.h"
#include "flash/script/TextFormatObject.h"

#include <algorithm>
#include <cmath>

namespace qb::script {

namespace {

// keep owns the display object, so the returned raw pointer stays valid while the caller uses it.
movie::EditField* Self(Runtime& rt, CallArgs& c, std::shared_ptr<movie::DisplayObject>& keep) {
    keep = c.This ? rt.DisplayOf(Value::Obj(c.This)) : nullptr;
    return keep ? keep->AsField() : nullptr;
}

// A character index from a script: whole, and 0 for what is no number.
size_t Index(Runtime& rt, const Value& v, size_t limit) {
    const double n = rt.ToNumber(v);
    if (!std::isfinite(n) || n < 0) return 0;
    // Values past the text clamp to its length: with a limit of 10, 3.7 gives 3, 20 gives 10, and
    // NaN or -1 give 0.
    return static_cast<size_t>(std::min(std::trunc(n), static_cast<double>(limit)));
}

// The span [begin, end) the first arguments name: none, the whole text;
// one, the character there.
bool Span(Runtime& rt, movie::EditField& f, CallArgs& c, size_t count, size_t& begin, size_t& end) {
    const size_t length = f.Rich().Chars.size();
    begin = 0, end = length;
    if (count >= 1 && !c.At(0).IsUndefined()) {
        begin = Index(rt, c.At(0), length);
        // A single index names one character, so getTextFormat(4) covers [4, 5).
        end = begin + 1;
    }
    if (count >= 2 && !c.At(1).IsUndefined()) {
        const double e = rt.ToNumber(c.At(1));
        // A second argument that is not a finite, non-negative number runs the span to the end of
        // the text.
        end = std::isfinite(e) && e >= 0 ? Index(rt, c.At(1), length) : length;
    }
    // False for a reversed span such as (5, 2), and callers then apply nothing.
    return begin <= end;
}

void Changed(Runtime& rt, movie::EditField& f) {
    ShowFieldFormat(rt, f);
    f.Touch();
    rt.GetMovie().MarkDirty();
}

Value SetTextFormat(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    movie::EditField* f = Self(rt, c, keep);
    if (!f || c.Count() == 0) return Value{};
    // The format comes last.
    const movie::TextFormat* format = FormatOf(c.At(c.Count() - 1));
    if (!format) return Value{};
    size_t begin, end;
    // The arguments before the format name the span, so setTextFormat(fmt), setTextFormat(i, fmt)
    // and setTextFormat(b, e, fmt) all work.
    if (Span(rt, *f, c, c.Count() - 1, begin, end)) f->ApplyFormat(begin, end, *format);
    // Runs even when the span was reversed and nothing was applied.
    Changed(rt, *f);
    return Value{};
}

Value GetTextFormat(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    movie::EditField* f = Self(rt, c, keep);
    if (!f) return Value{};
    size_t begin, end;
    // At most two arguments name the span, and a reversed span yields an empty format.
    if (!Span(rt, *f, c, std::min<size_t>(c.Count(), 2), begin, end)) return MakeTextFormat(rt, {});
    return MakeTextFormat(rt, f->FormatOf(begin, end));
}

Value SetNewTextFormat(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    movie::EditField* f = Self(rt, c, keep);
    if (!f) return Value{};
    // Only the format for text added later changes; text already in the field keeps its own
    // format.
    if (const movie::TextFormat* format = FormatOf(c.At(0))) f->NewFormat.Apply(*format);
    Changed(rt, *f);
    return Value{};
}

Value GetNewTextFormat(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    movie::EditField* f = Self(rt, c, keep);
    return f ? MakeTextFormat(rt, f->NewFormat) : Value{};
}

void Replace(Runtime& rt, movie::EditField& f, size_t begin, size_t end, const Value& text) {
    FieldTextValue(rt, f);  // the bound variable's value first
    // New text takes the format of what it replaces.
    const movie::TextFormat format = begin < f.Rich().Chars.size() ? f.FormatOf(begin, begin + 1)
                                     : begin > 0                  ? f.FormatOf(begin - 1, begin)
                                                                  : f.NewFormat;
    // How the string is decoded depends on whether the movie's version is at least 6.
    const std::u32string s = movie::DecodeText(rt.ToString(text), rt.Version() >= 6);
    f.Replace(begin, end, s, format);
    // The selection collapses to just after the new text, clamped to the new length: inserting 3
    // characters at 2 puts the caret at 5.
    f.SelBegin = f.SelEnd = std::min(begin + s.size(), f.Rich().Chars.size());
    // Written back after the edit so the bound variable matches what the field shows.
    StoreFieldVariable(rt, f);
    Changed(rt, f);
}

Value ReplaceSel(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    movie::EditField* f = Self(rt, c, keep);
    if (!f || c.Count() == 0) return Value{};
    FieldTextValue(rt, *f);
    const size_t length = f->Rich().Chars.size();
    // A stored selection past the end of the text is clamped before use.
    Replace(rt, *f, std::min(f->SelBegin, length), std::min(f->SelEnd, length), c.At(0));
    return Value{};
}

Value ReplaceText(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    movie::EditField* f = Self(rt, c, keep);
    if (!f || c.Count() < 3) return Value{};
    FieldTextValue(rt, *f);
    const size_t length = f->Rich().Chars.size();
    const size_t begin = Index(rt, c.At(0), length), end = Index(rt, c.At(1), length);
    // A reversed pair changes nothing, while equal indices insert the text at that point.
    if (begin > end) return Value{};
    Replace(rt, *f, begin, end, c.At(2));
    return Value{};
}

Value RemoveTextField(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    movie::EditField* f = Self(rt, c, keep);
    // A field with no parent clip is left in place.
    if (f && f->Parent) f->Parent->RemoveScripted(*f);
    return Value{};
}

Value GetDepth(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    movie::EditField* f = Self(rt, c, keep);
    // Script depths are stored offset by kScriptDepths, and subtracting it gives back the number
    // passed to createTextField.
    return f ? Value::Num(f->Depth - movie::Clip::kScriptDepths) : Value{};
}

// createTextField(name, depth, x, y, width, height): whole pixels.
Value CreateTextField(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep = c.This ? rt.DisplayOf(Value::Obj(c.This)) : nullptr;
    movie::Clip* clip = keep ? keep->AsClip() : nullptr;
    if (!clip || c.Count() < 6) return Value{};
    auto whole = [&](size_t i) {
        const double n = rt.ToNumber(c.At(i));
        // Position and size arguments go through ToInt32, and a non-finite value counts as 0.
        return std::isfinite(n) ? static_cast<double>(ToInt32(n)) : 0.0;
    };
    const double depth = rt.ToNumber(c.At(1));
    // A depth that is not a finite number creates no field.
    if (!std::isfinite(depth)) return Value{};
    // A negative size reaches back from the field's place.
    swf::Rect bounds;
    // Clamped to a million pixels each way before scaling to twips, which keeps the product inside
    // int32_t: a width of -100 becomes -2000 twips.
    const auto width = static_cast<int32_t>(std::clamp(whole(4), -1e6, 1e6) * 20);
    const auto height = static_cast<int32_t>(std::clamp(whole(5), -1e6, 1e6) * 20);
    // A width of -2000 twips gives XMin -2000 and XMax 0, so the box lies to the left of the
    // field's position.
    bounds.XMin = std::min(width, 0), bounds.XMax = std::max(width, 0);
    bounds.YMin = std::min(height, 0), bounds.YMax = std::max(height, 0);
    // The script depth is shifted by kScriptDepths, the same offset getDepth removes.
    auto made = clip->AttachText(rt.ToString(c.At(0)), ToInt32(depth) + movie::Clip::kScriptDepths, bounds);
    if (!made) return Value{};
    // The position is set after attaching, converted from whole pixels to twips.
    made->Matrix.Tx = std::clamp(whole(2), -1e6, 1e6) * 20;
    made->Matrix.Ty = std::clamp(whole(3), -1e6, 1e6) * 20;
    // The new field is returned only from version 8; earlier versions get undefined.
    return rt.Version() >= 8 ? rt.FaceValue(made.get()) : Value{};
}

// Calling TextField as a constructor creates nothing.
Value Construct(Runtime&, CallArgs&) { return Value{}; }

}  // namespace

void InstallTextField(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    rt.Protos.TextField = proto;
    DefineClass(rt, "TextField", Construct, nullptr, proto);
    rt.Method(proto, "setTextFormat", SetTextFormat);
    rt.Method(proto, "getTextFormat", GetTextFormat);
    rt.Method(proto, "setNewTextFormat", SetNewTextFormat);
    rt.Method(proto, "getNewTextFormat", GetNewTextFormat);
    rt.Method(proto, "replaceSel", ReplaceSel);
    rt.Method(proto, "replaceText", ReplaceText);
    rt.Method(proto, "removeTextField", RemoveTextField);
    rt.Method(proto, "getDepth", GetDepth);
    // createTextField goes on MovieClip's prototype because the clip owns the new field.
    rt.Method(rt.Protos.MovieClip, "createTextField", CreateTextField);
}

}  // namespace qb::script
