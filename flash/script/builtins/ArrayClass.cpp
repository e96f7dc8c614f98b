/*
 * Implements the script Array class as native functions on Array.prototype, plus the sort flags as
 * numbers on the constructor. Reading methods (toString, join, slice, concat) take `this` through
 * ElementsOf, so they also work on objects that only have a length and numbered members. Mutating
 * methods act only on real ArrayObjects and otherwise return undefined. sort and sortOn both go
 * through SortIndices, which sorts indices with a bounded merge sort and then hands them to
 * Finish.
 */
#include "flash/script/builtins/Builtins.h"

#include <algorithm>
#include <cmath>

namespace qb::script {

namespace {

// Bit values that scripts OR together into one flags number; InstallArray publishes them as
// Array.CASEINSENSITIVE and the rest.
enum SortFlags { CaseInsensitive = 1, Descending = 2, UniqueSort = 4, ReturnIndexedArray = 8, Numeric = 16 };

ArrayObject* AsArray(Object* o) {
    return o && o->Class() == ObjectClass::Array ? static_cast<ArrayObject*>(o) : nullptr;
}

// The elements of `this`, for arrays and array-like objects alike.
std::vector<Value> ElementsOf(Runtime& rt, Object* o) {
    // A real array yields a copy of its elements.
    if (ArrayObject* a = AsArray(o)) return a->Elements;
    std::vector<Value> out;
    if (!o) return out;
    const double n = rt.ToNumber(rt.Get(o, "length"));
    // At most a million members are read, and a fractional length is cut down. Length 2.7 reads
    // "0" and "1"; a NaN, zero or negative length fails `n > 0` and yields nothing.
    for (size_t i = 0; n > 0 && i < static_cast<size_t>(std::min(n, 1e6)); ++i) out.push_back(rt.Get(o, std::to_string(i)));
    return out;
}

// Serves both a call and `new`. new Array(3) gives three slots, while new Array(2.5) or new
// Array(NaN) gives a one-element array holding that number.
Value Construct(Runtime& rt, CallArgs& c) {
    ArrayObject* a = rt.NewArray();
    if (c.Count() == 1 && c.At(0).IsNumber()) {
        const double n = c.At(0).N;
        // The player gives up on the whole action list at a negative length.
        if (n < 0) throw ScriptAbort("An array cannot have a negative length.");
        if (n >= 0 && n < static_cast<double>(ArrayObject::kMaxLength) && n == std::floor(n)) a->Resize(rt.Objects(), static_cast<size_t>(n));
        else a->Elements.push_back(c.At(0));
    } else {
        // With several arguments, or one that is not a number, the arguments themselves become the
        // elements.
        a->Elements = c.Args;
        a->Renumber();
    }
    return Value::Obj(a);
}

std::string Join(Runtime& rt, const std::vector<Value>& items, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += sep;
        out += rt.ToString(items[i]);
        // The check runs after each element is appended, so the abort comes once the text passes
        // 1<<24 bytes.
        if (out.size() > (1u << 24)) throw ScriptAbort("string too long");
    }
    return out;
}

Value ToStringFn(Runtime& rt, CallArgs& c) { return Value::Str(Join(rt, ElementsOf(rt, c.This), ",")); }

Value JoinFn(Runtime& rt, CallArgs& c) {
    // Only an undefined separator falls back to a comma; null becomes its string form.
    const std::string sep = c.At(0).IsUndefined() ? "," : rt.ToString(c.At(0));
    return Value::Str(Join(rt, ElementsOf(rt, c.This), sep));
}

Value Push(Runtime& rt, CallArgs& c) {
    ArrayObject* a = AsArray(c.This);
    if (!a) return Value{};
    // Room is reserved for every argument, even those that the length cap below drops.
    rt.Objects().Reserve(c.Args.size() * ArrayObject::kSlotBytes);
    for (const Value& v : c.Args) {
        if (a->Elements.size() >= ArrayObject::kMaxLength) break;
        a->Elements.push_back(v);
    }
    return Value::Num(static_cast<double>(a->Elements.size()));
}

Value Pop(Runtime&, CallArgs& c) {
    ArrayObject* a = AsArray(c.This);
    if (!a || a->Elements.empty()) return Value{};
    Value v = a->Elements.back();
    a->Elements.pop_back();
    return v;
}

Value Shift(Runtime&, CallArgs& c) {
    ArrayObject* a = AsArray(c.This);
    if (!a || a->Elements.empty()) return Value{};
    Value v = a->Elements.front();
    a->Elements.erase(a->Elements.begin());
    a->Renumber();
    return v;
}

Value Unshift(Runtime&, CallArgs& c) {
    ArrayObject* a = AsArray(c.This);
    if (!a) return Value{};
    a->Elements.insert(a->Elements.begin(), c.Args.begin(), c.Args.end());
    // Prepending can exceed the cap; the trim then drops elements from the end.
    if (a->Elements.size() > ArrayObject::kMaxLength) a->Elements.resize(ArrayObject::kMaxLength);
    a->Renumber();
    return Value::Num(static_cast<double>(a->Elements.size()));
}

Value Reverse(Runtime&, CallArgs& c) {
    ArrayObject* a = AsArray(c.This);
    if (a) {
        std::reverse(a->Elements.begin(), a->Elements.end());
        a->Renumber();
    }
    return Value::Obj(c.This);
}

// A start or end index: negative counts from the end, clamped to [0, n].
size_t Clamp(Runtime& rt, const Value& v, size_t n, size_t otherwise) {
    if (v.IsUndefined()) return otherwise;
    double i = rt.ToInteger(v);
    // With n = 5, -2 gives 3 and 9 gives 5; undefined returns `otherwise`.
    if (i < 0) i += static_cast<double>(n);
    return static_cast<size_t>(std::clamp(i, 0.0, static_cast<double>(n)));
}

Value Slice(Runtime& rt, CallArgs& c) {
    const std::vector<Value> items = ElementsOf(rt, c.This);
    // An undefined end means the whole length, so slice(2) on five items copies items 2 to 4.
    const size_t from = Clamp(rt, c.At(0), items.size(), 0), to = Clamp(rt, c.At(1), items.size(), items.size());
    std::vector<Value> out;
    // A start at or past the end leaves the copy empty.
    if (from < to) out.assign(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(to));
    return Value::Obj(rt.NewArray(std::move(out)));
}

Value Splice(Runtime& rt, CallArgs& c) {
    ArrayObject* a = AsArray(c.This);
    // An undefined start or count changes nothing and returns nothing.
    if (!a || c.Count() == 0 || c.At(0).IsUndefined() || (c.Count() > 1 && c.At(1).IsUndefined())) return Value{};
    auto& e = a->Elements;
    const size_t start = Clamp(rt, c.At(0), e.size(), 0);
    // Without a count, everything from start to the end is removed.
    size_t count = e.size() - start;
    if (c.Count() > 1) {
        const double n = rt.ToInteger(c.At(1));
        // A negative count leaves the array as it was.
        if (n < 0) return Value{};
        count = static_cast<size_t>(std::min(n, static_cast<double>(count)));
    }
    std::vector<Value> removed(e.begin() + static_cast<std::ptrdiff_t>(start),
                               e.begin() + static_cast<std::ptrdiff_t>(start + count));
    // For [a,b,c,d], splice(1,2,x) removes b and c here, inserts x below, leaves [a,x,d] and
    // returns [b,c].
    e.erase(e.begin() + static_cast<std::ptrdiff_t>(start), e.begin() + static_cast<std::ptrdiff_t>(start + count));
    if (c.Count() > 2) e.insert(e.begin() + static_cast<std::ptrdiff_t>(start), c.Args.begin() + 2, c.Args.end());
    if (e.size() > ArrayObject::kMaxLength) e.resize(ArrayObject::kMaxLength);
    a->Renumber();
    return Value::Obj(rt.NewArray(std::move(removed)));
}

Value Concat(Runtime& rt, CallArgs& c) {
    std::vector<Value> out = ElementsOf(rt, c.This);
    for (const Value& v : c.Args) {
        // Array arguments are flattened one level; anything else is appended as a single element.
        if (ArrayObject* a = v.IsObject() ? AsArray(v.O) : nullptr)
            out.insert(out.end(), a->Elements.begin(), a->Elements.end());
        else
            out.push_back(v);
        if (out.size() > ArrayObject::kMaxLength) throw ScriptAbort("array too long");
    }
    return Value::Obj(rt.NewArray(std::move(out)));
}

// -1, 0 or 1, as the default order and the flags say.
int Compare(Runtime& rt, const Value& a, const Value& b, int flags) {
    // Under NUMERIC, NaN sorts after every number. Because SortIndices negates results for
    // DESCENDING, NaN then comes first.
    if (flags & Numeric) {
        const double x = rt.ToNumber(a), y = rt.ToNumber(b);
        if (std::isnan(x) || std::isnan(y)) {
            // Numbers before what is not a number.
            if (std::isnan(x) && std::isnan(y)) return 0;
            return std::isnan(x) ? 1 : -1;
        }
        return x < y ? -1 : x > y ? 1 : 0;
    }
    std::string x = rt.ToString(a), y = rt.ToString(b);
    // An undefined value always compares as the text "undefined", whatever ToString gives for it.
    if (a.IsUndefined()) x = "undefined";
    if (b.IsUndefined()) y = "undefined";
    // Lowering is byte by byte with the C library, so only single-byte letters are folded. The
    // comparison below is by bytes.
    if (flags & CaseInsensitive) {
        for (char& ch : x) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (char& ch : y) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return x < y ? -1 : x > y ? 1 : 0;
}

// A stable merge sort that stays within its vector whatever `less`
// answers: a script's compare function need not be an order at all (it may
// answer at random), and the standard algorithms read past the ends then.
template <class Less>
void MergeSort(std::vector<size_t>& v, Less less) {
    std::vector<size_t> merged(v.size());
    for (size_t width = 1; width < v.size(); width *= 2) {
        for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
            const size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
            // Bottom-up passes merge neighbouring runs of `width` into `merged`. For 5 items the
            // widths are 1, 2 and 4, and a short last run is copied over as it stands.
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) merged[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
            while (i < mid) merged[k++] = v[i++];
            while (j < hi) merged[k++] = v[j++];
        }
        // Every slot of `merged` was written in this pass, so swapping makes it the input for the
        // next width.
        v.swap(merged);
    }
}

// Sorts `items` by `compare` (-1/0/1 for a before b), stably; returns
// false when UNIQUESORT meets two equal ones. `order` receives the
// original indices in their sorted order.
template <class Cmp>
bool SortIndices(size_t n, Cmp compare, int flags, std::vector<size_t>& order) {
    order.resize(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    bool equal = false;
    MergeSort(order, [&](size_t i, size_t j) {
        int r = compare(i, j);
        // Any comparison that answers 0 counts, whether or not DESCENDING later flips the result.
        if (r == 0) equal = true;
        if (flags & Descending) r = -r;
        return r < 0;
    });
    return !(equal && (flags & UniqueSort));
}

Value Finish(Runtime& rt, ArrayObject* a, const std::vector<Value>& items, const std::vector<size_t>& order, bool ok, int flags) {
    // A failed UNIQUESORT returns 0 and leaves the array unchanged.
    if (!ok) return Value::Num(0);
    // RETURNINDEXEDARRAY returns the original indices in sorted order as a new array and leaves
    // this array unchanged.
    if (flags & ReturnIndexedArray) {
        std::vector<Value> idx;
        for (size_t i : order) idx.push_back(Value::Num(static_cast<double>(i)));
        return Value::Obj(rt.NewArray(std::move(idx)));
    }
    std::vector<Value> sorted;
    for (size_t i : order) sorted.push_back(items[i]);
    a->Elements = std::move(sorted);
    a->Renumber();
    return Value::Obj(a);
}

Value Sort(Runtime& rt, CallArgs& c) {
    ArrayObject* a = AsArray(c.This);
    if (!a) return Value{};
    // Sorting works on a copy, so a compare function that changes the array cannot disturb the
    // indices being sorted.
    const std::vector<Value> items = a->Elements;
    Value fn;
    int flags = 0;
    // sort(fn, flags) or sort(flags): the flags come second only when a function comes first.
    if (c.At(0).IsObject() && c.At(0).O->Class() == ObjectClass::Function) {
        fn = c.At(0);
        if (c.Count() > 1) flags = ToInt32(rt.ToNumber(c.At(1)));
    } else if (c.Count() > 0) {
        flags = ToInt32(rt.ToNumber(c.At(0)));
    }
    std::vector<size_t> order;
    bool ok;
    if (fn.IsObject()) {
        ok = SortIndices(items.size(), [&](size_t i, size_t j) {
            // The script function is called with a null `this`. Only the sign of its number
            // counts, and NaN counts as equal.
            const double r = rt.ToNumber(rt.Call(fn, nullptr, {items[i], items[j]}));
            return r < 0 ? -1 : r > 0 ? 1 : 0;
        }, flags, order);
    } else {
        ok = SortIndices(items.size(), [&](size_t i, size_t j) { return Compare(rt, items[i], items[j], flags); }, flags, order);
    }
    return Finish(rt, a, items, order, ok, flags);
}

Value SortOn(Runtime& rt, CallArgs& c) {
    ArrayObject* a = AsArray(c.This);
    if (!a) return Value{};
    const std::vector<Value> items = a->Elements;
    std::vector<std::string> fields;
    std::vector<int> fieldFlags;
    // The field names are an array's elements, or else the single first argument as a string.
    if (ArrayObject* names = c.At(0).IsObject() ? AsArray(c.At(0).O) : nullptr) {
        for (auto& n : names->Elements) fields.push_back(rt.ToString(n));
    } else {
        fields.push_back(rt.ToString(c.At(0)));
    }
    if (ArrayObject* fl = c.At(1).IsObject() ? AsArray(c.At(1).O) : nullptr) {
        for (auto& f : fl->Elements) fieldFlags.push_back(ToInt32(rt.ToNumber(f)));
    }
    // When the second argument is an object, including a flags array, the overall flags are 0.
    const int flags = c.At(1).IsObject() ? 0 : ToInt32(rt.ToNumber(c.At(1)));
    // A flags array whose length differs from the field count is ignored, and every field gets
    // `flags` instead.
    if (fieldFlags.size() != fields.size()) fieldFlags.assign(fields.size(), flags);
    std::vector<size_t> order;
    const bool ok = SortIndices(items.size(), [&](size_t i, size_t j) {
        for (size_t f = 0; f < fields.size(); ++f) {
            const Value x = rt.GetMember(items[i], fields[f]), y = rt.GetMember(items[j], fields[f]);
            int r = Compare(rt, x, y, fieldFlags[f]);
            // A later field's result is flipped when its DESCENDING bit differs from that of
            // `flags`. SortIndices then flips the whole result again when `flags` or the first
            // field asks for DESCENDING.
            if (f > 0 && (fieldFlags[f] & Descending) != (flags & Descending)) r = -r;
            if (r) return r;
        }
        return 0;
    }, flags | (fieldFlags.empty() ? 0 : (fieldFlags[0] & (Descending | UniqueSort | ReturnIndexedArray))), order);
    return Finish(rt, a, items, order, ok, flags | (fieldFlags.empty() ? 0 : fieldFlags[0]));
}

}  // namespace

void InstallArray(Runtime& rt) {
    // The prototype is itself an ArrayObject rather than a plain object.
    Object* proto = rt.Objects().Make<ArrayObject>(rt.Protos.Object);
    rt.Protos.Array = proto;
    FunctionObject* ctor = DefineClass(rt, "Array", Construct, Construct, proto);
    rt.Method(proto, "toString", ToStringFn);
    rt.Method(proto, "join", JoinFn);
    rt.Method(proto, "push", Push);
    rt.Method(proto, "pop", Pop);
    rt.Method(proto, "shift", Shift);
    rt.Method(proto, "unshift", Unshift);
    rt.Method(proto, "reverse", Reverse);
    rt.Method(proto, "slice", Slice);
    rt.Method(proto, "splice", Splice);
    rt.Method(proto, "concat", Concat);
    rt.Method(proto, "sort", Sort);
    rt.Method(proto, "sortOn", SortOn);
    rt.Constant(ctor, "CASEINSENSITIVE", Value::Num(CaseInsensitive));
    rt.Constant(ctor, "DESCENDING", Value::Num(Descending));
    rt.Constant(ctor, "UNIQUESORT", Value::Num(UniqueSort));
    rt.Constant(ctor, "RETURNINDEXEDARRAY", Value::Num(ReturnIndexedArray));
    rt.Constant(ctor, "NUMERIC", Value::Num(Numeric));
}

}  // namespace qb::script
