#include "flash/script/builtins/Builtins.h"

#include "flash/movie/EditField.h"
#include "flash/movie/Movie.h"
#include "flash/script/TextFieldProperties.h"

#include <algorithm>
#include <cmath>

namespace qb::script {

namespace {

// setFocus(target): a clip, button or path; null or undefined takes the
// focus away. True when it took.
Value SetFocus(Runtime& rt, CallArgs& c) {
    movie::InputRouter& input = rt.GetMovie().Input();
    const Value& target = c.At(0);
    if (target.IsUndefined() || target.IsNull()) {
        input.SetFocus(nullptr);
        return Value::Bool(true);
    }
    auto obj = rt.DisplayOf(target);
    if (!obj && target.IsString()) obj = rt.ResolveTarget(rt.ToString(target), rt.GetMovie().Root());
    // The stage itself never has the focus.
    if (!obj || obj.get() == &rt.GetMovie().Root()) return Value::Bool(false);
    input.SetFocus(obj);
    return Value::Bool(true);
}

// getFocus(): the path of what has the focus, or null.
Value GetFocus(Runtime& rt, CallArgs&) {
    auto focus = rt.GetMovie().Input().Focus();
    return focus ? Value::Str(focus->Path()) : Value::Null();
}

// The field with the focus, its text brought up to date; null for none.
movie::EditField* FocusedField(Runtime& rt, std::shared_ptr<movie::DisplayObject>& keep) {
    keep = rt.GetMovie().Input().Focus();
    movie::EditField* f = keep ? keep->AsField() : nullptr;
    if (f) FieldTextValue(rt, *f);
    return f;
}

// getBeginIndex(), getEndIndex(), getCaretIndex(): where the selection of
// the focused field lies; -1 without one.
Value SelectionIndex(Runtime& rt, int which) {
    std::shared_ptr<movie::DisplayObject> keep;
    movie::EditField* f = FocusedField(rt, keep);
    if (!f) return Value::Num(-1);
    const size_t length = f->Rich().Chars.size();
    const size_t begin = std::min(f->SelBegin, length), end = std::min(f->SelEnd, length);
    const size_t at = which == 0 ? begin : which == 1 ? end : (f->CaretAtBegin ? begin : end);
    return Value::Num(static_cast<double>(at));
}
Value GetBeginIndex(Runtime& rt, CallArgs&) { return SelectionIndex(rt, 0); }
Value GetEndIndex(Runtime& rt, CallArgs&) { return SelectionIndex(rt, 1); }
Value GetCaretIndex(Runtime& rt, CallArgs&) { return SelectionIndex(rt, 2); }

// setSelection(begin, end) in the focused field, within its text.
Value SetSelection(Runtime& rt, CallArgs& c) {
    std::shared_ptr<movie::DisplayObject> keep;
    movie::EditField* f = FocusedField(rt, keep);
    if (!f || c.Count() == 0) return Value{};
    const double length = static_cast<double>(f->Rich().Chars.size());
    const auto place = [&](const Value& v) {
        const double n = rt.ToNumber(v);
        return static_cast<size_t>(std::isfinite(n) ? std::clamp(std::trunc(n), 0.0, length) : 0.0);
    };
    const size_t a = place(c.At(0)), b = c.Count() > 1 ? place(c.At(1)) : a;
    f->SelBegin = std::min(a, b), f->SelEnd = std::max(a, b);
    f->CaretAtBegin = b < a;
    f->Touch();
    rt.GetMovie().MarkDirty();
    return Value{};
}

}  // namespace

void InstallSelection(Runtime& rt) {
    Object* selection = rt.NewObject();
    rt.Constant(rt.Global(), "Selection", Value::Obj(selection), DontEnum);
    MakeBroadcaster(rt, selection);
    rt.Method(selection, "setFocus", SetFocus);
    rt.Method(selection, "getFocus", GetFocus);
    rt.Method(selection, "getBeginIndex", GetBeginIndex);
    rt.Method(selection, "getEndIndex", GetEndIndex);
    rt.Method(selection, "getCaretIndex", GetCaretIndex);
    rt.Method(selection, "setSelection", SetSelection);
}

}  // namespace qb::script
