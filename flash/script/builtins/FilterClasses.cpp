/*
 * Builds the flash.filters classes from one table of constructor parameters and converts between
 * their script objects and swf::Filter values. Each table row gives a class name, a filter kind
 * and ordered parameters. Init fills an object's fields from positional arguments or defaults, and
 * Clone reads those fields back in the same order to build a copy. FilterOf reads and clamps the
 * fields into a swf::Filter, and FilterValue turns a swf::Filter back into constructor arguments.
 * Classes are found by looking up flash.filters as scripts currently see it, so no object is
 * recognised until InstallFilters has run.
 */
#include "flash/script/builtins/FilterClasses.h"

#include "flash/script/builtins/Builtins.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qb::script {

namespace {

using Kind = swf::Filter::Kind;

// A constructor parameter, which is also the field it fills.
struct Param {
    // T decides how Init fills the field: List arguments always go through ListArg, while the
    // others take the argument as given or fall back to Default (nonzero meaning true for Bool) or
    // TextDefault for Text.
    enum Type : uint8_t { Number, Bool, Text, List } T = Number;
    const char* Name = "";
    double Default = 0;
    const char* TextDefault = "";
};
// Params order is the constructor's argument order, which Init, Clone and FilterValue all rely on.
struct ClassSpec {
    const char* Name;
    Kind K;
    std::span<const Param> Params;
};

using P = Param;
// List entries carry no default because ListArg builds them.
constexpr P kBlur[] = {{P::Number, "blurX", 4}, {P::Number, "blurY", 4}, {P::Number, "quality", 1}};
constexpr P kDropShadow[] = {{P::Number, "distance", 4}, {P::Number, "angle", 45},   {P::Number, "color", 0},
                             {P::Number, "alpha", 1},    {P::Number, "blurX", 4},    {P::Number, "blurY", 4},
                             {P::Number, "strength", 1}, {P::Number, "quality", 1},  {P::Bool, "inner", 0},
                             {P::Bool, "knockout", 0},   {P::Bool, "hideObject", 0}};
constexpr P kGlow[] = {{P::Number, "color", 0xFF0000}, {P::Number, "alpha", 1},   {P::Number, "blurX", 6},
                       {P::Number, "blurY", 6},        {P::Number, "strength", 2}, {P::Number, "quality", 1},
                       {P::Bool, "inner", 0},          {P::Bool, "knockout", 0}};
constexpr P kBevel[] = {{P::Number, "distance", 4},   {P::Number, "angle", 45},         {P::Number, "highlightColor", 0xFFFFFF},
                        {P::Number, "highlightAlpha", 1}, {P::Number, "shadowColor", 0}, {P::Number, "shadowAlpha", 1},
                        {P::Number, "blurX", 4},      {P::Number, "blurY", 4},          {P::Number, "strength", 1},
                        {P::Number, "quality", 1},    {P::Text, "type", 0, "inner"},    {P::Bool, "knockout", 0}};
// The gradient glow and gradient bevel classes share this list and differ only in Kind and
// constructor.
constexpr P kGradient[] = {{P::Number, "distance", 4}, {P::Number, "angle", 45}, {P::List, "colors"},
                           {P::List, "alphas"},        {P::List, "ratios"},      {P::Number, "blurX", 4},
                           {P::Number, "blurY", 4},    {P::Number, "strength", 1}, {P::Number, "quality", 1},
                           {P::Text, "type", 0, "inner"}, {P::Bool, "knockout", 0}};
constexpr P kConvolution[] = {{P::Number, "matrixX", 0}, {P::Number, "matrixY", 0},  {P::List, "matrix"},
                              {P::Number, "divisor", 1}, {P::Number, "bias", 0},     {P::Bool, "preserveAlpha", 1},
                              {P::Bool, "clamp", 1},     {P::Number, "color", 0},    {P::Number, "alpha", 0}};
constexpr P kColorMatrix[] = {{P::List, "matrix"}};

// Order matters: ClassOf returns the first row whose constructor the object is an instance of,
// FilterValue takes the first row with a matching Kind, and DefineAll's indices are positions in
// this array.
constexpr std::array<ClassSpec, 8> kClasses{{
    {"BlurFilter", Kind::Blur, kBlur},
    {"DropShadowFilter", Kind::DropShadow, kDropShadow},
    {"GlowFilter", Kind::Glow, kGlow},
    {"BevelFilter", Kind::Bevel, kBevel},
    {"GradientGlowFilter", Kind::GradientGlow, kGradient},
    {"GradientBevelFilter", Kind::GradientBevel, kGradient},
    {"ConvolutionFilter", Kind::Convolution, kConvolution},
    {"ColorMatrixFilter", Kind::ColorMatrix, kColorMatrix},
}};

// A default-built filter whose Colour is what ListArg copies when no colour matrix array is given.
const swf::Filter kIdentity{};  // its colour matrix is the identity

// Walks global.flash.filters.<name> with GetMember at each step, so a script that replaced part of
// that path changes what is found.
Value FiltersClass(Runtime& rt, const char* name) {
    return rt.GetMember(rt.GetMember(rt.GetMember(Value::Obj(rt.Global()), "flash"), "filters"), name);
}

// A list as a new array: a copy of an array given, else empty (or, for a
// colour matrix, the identity).
Value ListArg(Runtime& rt, const ClassSpec& cls, const Value& given) {
    // Copies at most 65536 elements; a NaN or non-positive length copies none, because the
    // comparison with i then fails at once.
    std::vector<Value> items;
    if (given.IsObject() && given.O->Class() == ObjectClass::Array) {
        const double n = rt.ToNumber(rt.GetMember(given, "length"));
        for (int i = 0; i < std::min(n, 65536.0); ++i) items.push_back(rt.GetMember(given, std::to_string(i)));
    } else if (cls.K == Kind::ColorMatrix) {
        // Only a colour matrix gets a filled default; the convolution matrix and the gradient
        // lists start empty.
        for (float v : kIdentity.Colour) items.push_back(Value::Num(v));
    }
    return Value::Obj(rt.NewArray(std::move(items)));
}

// Constructor body for row I: argument k fills field k, so new BlurFilter(8) sets blurX to 8 and
// blurY and quality to 4 and 1. Without a this object it does nothing.
template <size_t I>
Value Init(Runtime& rt, CallArgs& c) {
    if (!c.This) return Value{};
    const ClassSpec& cls = kClasses[I];
    for (size_t k = 0; k < cls.Params.size(); ++k) {
        const Param& p = cls.Params[k];
        const Value& given = c.At(k);
        Value v;
        // Lists always go through ListArg, so an array argument is copied and a non-array one is
        // dropped. For other fields only undefined takes the default; null is stored as given.
        if (p.T == Param::List) v = ListArg(rt, cls, given);
        else if (!given.IsUndefined()) v = given;
        else if (p.T == Param::Bool) v = Value::Bool(p.Default != 0);
        else if (p.T == Param::Text) v = Value::Str(p.TextDefault);
        else v = Value::Num(p.Default);
        rt.Set(c.This, p.Name, v);
    }
    return Value{};
}

// Which class an object was made by, through the package as scripts see it.
const ClassSpec* ClassOf(Runtime& rt, const Value& v) {
    // Tries each row's current constructor in table order; a non-object, or an object made by none
    // of them, gives null.
    if (!v.IsObject()) return nullptr;
    for (const ClassSpec& cls : kClasses) {
        const Value ctor = FiltersClass(rt, cls.Name);
        if (ctor.IsObject() && rt.InstanceOf(v.O, ctor.O)) return &cls;
    }
    return nullptr;
}

// Reads each field the constructor fills and passes them back as positional arguments, so changes
// made after construction carry over. A non-filter this gives undefined.
Value Clone(Runtime& rt, CallArgs& c) {
    const Value self = c.This ? Value::Obj(c.This) : Value{};
    const ClassSpec* cls = ClassOf(rt, self);
    if (!cls) return Value{};
    std::vector<Value> args;
    for (const Param& p : cls->Params) args.push_back(rt.GetMember(self, p.Name));
    return rt.Construct(FiltersClass(rt, cls->Name), args);
}

// Each class gets its own prototype, inheriting from Object's and holding clone, and its
// constructor is placed in the package without enumeration.
template <size_t I>
void Define(Runtime& rt, Object* package) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    rt.Method(proto, "clone", Clone);
    FunctionObject* ctor = rt.NewNative(Init<I>);
    rt.GivePrototype(ctor, proto);
    rt.Constant(package, kClasses[I].Name, Value::Obj(ctor), DontEnum);
}

// Expands to Define<0> through Define<N-1>, one call per row, in order.
template <size_t... I>
void DefineAll(Runtime& rt, Object* package, std::index_sequence<I...>) {
    (Define<I>(rt, package), ...);
}

// Clamps to [lo, hi]; NaN or infinite values give lo, so a quality of Infinity reads as 0, not 15.
double Num(Runtime& rt, const Value& o, const char* name, double lo, double hi) {
    const double v = rt.ToNumber(rt.GetMember(o, name));
    return std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
}
bool Flag(Runtime& rt, const Value& o, const char* name) { return rt.ToBool(rt.GetMember(o, name)); }
// The colour is a 0xRRGGBB number split into bytes after ToInt32, and alpha is clamped to 0..1 and
// scaled. So 0xFF8000 with alpha 0.5 gives 255, 128, 0, 128, the last being lround of 127.5.
swf::Rgba Colour(Runtime& rt, const Value& o, const char* color, const char* alpha) {
    const auto rgb = static_cast<uint32_t>(ToInt32(rt.ToNumber(rt.GetMember(o, color))));
    const double a = Num(rt, o, alpha, 0, 1);
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb),
            static_cast<uint8_t>(std::lround(a * 255))};
}
// Reads up to `most` elements by index; a non-object field gives an empty list, and elements are
// not checked for finiteness here.
std::vector<double> Numbers(Runtime& rt, const Value& o, const char* name, size_t most) {
    std::vector<double> out;
    const Value list = rt.GetMember(o, name);
    if (!list.IsObject()) return out;
    const double n = rt.ToNumber(rt.GetMember(list, "length"));
    for (size_t i = 0; i < most && static_cast<double>(i) < n; ++i)
        out.push_back(rt.ToNumber(rt.GetMember(list, std::to_string(i))));
    return out;
}

Value NumberList(Runtime& rt, const std::vector<double>& v) {
    std::vector<Value> items;
    for (double x : v) items.push_back(Value::Num(x));
    return Value::Obj(rt.NewArray(std::move(items)));
}

}  // namespace

// Reuses an existing global flash object and creates one only when absent; filters is always a
// fresh object.
void InstallFilters(Runtime& rt) {
    Value flash = rt.Get(rt.Global(), "flash");
    if (!flash.IsObject()) {
        flash = Value::Obj(rt.NewObject());
        rt.Constant(rt.Global(), "flash", flash, DontEnum);
    }
    Object* package = rt.NewObject();
    rt.Constant(flash.O, "filters", Value::Obj(package), DontEnum);
    DefineAll(rt, package, std::make_index_sequence<kClasses.size()>{});
}

bool FilterOf(Runtime& rt, const Value& v, swf::Filter& f) {
    const ClassSpec* cls = ClassOf(rt, v);
    if (!cls) return false;
    // The reset means fields a kind does not read keep swf::Filter's defaults.
    f = swf::Filter{};
    f.Type = cls->K;
    // Degrees per radian, about 57.3: script angles are in degrees and f.Angle in radians, so 45
    // becomes about 0.785.
    const double degrees = 180 / std::numbers::pi;
    switch (cls->K) {
        case Kind::ColorMatrix: {
            const auto m = Numbers(rt, v, "matrix", 20);
            // Anything short of 20 numbers leaves the default matrix, the one ListArg copies;
            // non-finite entries become 0.
            if (m.size() == 20)
                for (size_t i = 0; i < 20; ++i) f.Colour[i] = std::isfinite(m[i]) ? static_cast<float>(m[i]) : 0.0f;
            return true;
        }
        case Kind::Convolution: {
            // Sizes clamp to 0..15 and truncate, so matrixX 3.9 gives 3, and the matrix is read up
            // to matrixX × matrixY entries.
            f.MatrixX = static_cast<int>(Num(rt, v, "matrixX", 0, 15));
            f.MatrixY = static_cast<int>(Num(rt, v, "matrixY", 0, 15));
            for (double x : Numbers(rt, v, "matrix", static_cast<size_t>(f.MatrixX * f.MatrixY)))
                f.Matrix.push_back(std::isfinite(x) ? static_cast<float>(x) : 0.0f);
            // A short matrix is padded with zeros to exactly matrixX × matrixY; for 3 × 3 with
            // four values, five zeros are added.
            f.Matrix.resize(static_cast<size_t>(f.MatrixX * f.MatrixY), 0.0f);
            f.Divisor = static_cast<float>(Num(rt, v, "divisor", -1e9, 1e9));
            f.Bias = static_cast<float>(Num(rt, v, "bias", -1e9, 1e9));
            f.PreserveAlpha = Flag(rt, v, "preserveAlpha");
            f.Clamp = Flag(rt, v, "clamp");
            // Stored in f.Default, which FilterValue reads back as a convolution's color and
            // alpha.
            f.Default = Colour(rt, v, "color", "alpha");
            return true;
        }
        default:
            break;
    }
    // Every remaining kind reads blur and quality, which is truncated into the pass count; a blur
    // stops here.
    f.BlurX = Num(rt, v, "blurX", 0, 255);
    f.BlurY = Num(rt, v, "blurY", 0, 255);
    f.Passes = static_cast<int>(Num(rt, v, "quality", 0, 15));
    if (cls->K == Kind::Blur) return true;
    f.Strength = Num(rt, v, "strength", 0, 255);
    f.Knockout = Flag(rt, v, "knockout");
    // Glows have no distance, so it is set to 0; drop shadows also read distance, angle and
    // hideObject.
    if (cls->K == Kind::Glow || cls->K == Kind::DropShadow) {
        f.Color = Colour(rt, v, "color", "alpha");
        f.Inner = Flag(rt, v, "inner");
        if (cls->K == Kind::DropShadow) {
            f.Distance = Num(rt, v, "distance", -1e4, 1e4);
            f.Angle = Num(rt, v, "angle", -1e9, 1e9) / degrees;
            f.HideObject = Flag(rt, v, "hideObject");
        } else {
            f.Distance = 0;
        }
        return true;
    }
    // Bevels and gradient glows: a type of "inner", "outer" or "full".
    f.Distance = Num(rt, v, "distance", -1e4, 1e4);
    f.Angle = Num(rt, v, "angle", -1e9, 1e9) / degrees;
    // "full" sets OnTop with Inner false, "outer" clears both, and any other text, "undefined"
    // included, counts as inner.
    const std::string type = rt.ToString(rt.GetMember(v, "type"));
    f.OnTop = type == "full";
    f.Inner = type != "outer" && type != "full";
    if (cls->K == Kind::Bevel) {
        // A bevel's highlight goes in Highlight and its shadow in Color.
        f.Highlight = Colour(rt, v, "highlightColor", "highlightAlpha");
        f.Color = Colour(rt, v, "shadowColor", "shadowAlpha");
        return true;
    }
    // At most 16 stops; the count is the shortest of the three lists, so 3 colours with 2 alphas
    // give 2 stops.
    const auto colors = Numbers(rt, v, "colors", 16), alphas = Numbers(rt, v, "alphas", 16),
               ratios = Numbers(rt, v, "ratios", 16);
    const size_t n = std::min({colors.size(), alphas.size(), ratios.size()});
    for (size_t i = 0; i < n; ++i) {
        const auto rgb = static_cast<uint32_t>(ToInt32(colors[i]));
        // Alphas clamp to 0..1 and ratios to 0..255, with non-finite values as 0; a ratio of 127.9
        // truncates to 127.
        const double a = std::isfinite(alphas[i]) ? std::clamp(alphas[i], 0.0, 1.0) : 0;
        f.Colors.push_back({static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb),
                            static_cast<uint8_t>(std::lround(a * 255))});
        f.Ratios.push_back(static_cast<uint8_t>(std::isfinite(ratios[i]) ? std::clamp(ratios[i], 0.0, 255.0) : 0));
    }
    return true;
}

// Passes f's fields as constructor arguments in the row's parameter order, so the new object goes
// through Init like a script-made one; a Kind with no row gives undefined.
Value FilterValue(Runtime& rt, const swf::Filter& f) {
    const auto it = std::find_if(kClasses.begin(), kClasses.end(), [&](const ClassSpec& c) { return c.K == f.Type; });
    if (it == kClasses.end()) return Value{};
    const double degrees = 180 / std::numbers::pi;
    // Packs the bytes back into 0xRRGGBB and alpha into 0..1, so an alpha byte of 128 reads as
    // about 0.502.
    auto rgb = [](const swf::Rgba& c) { return Value::Num(static_cast<double>(c.R << 16 | c.G << 8 | c.B)); };
    auto alpha = [](const swf::Rgba& c) { return Value::Num(c.A / 255.0); };
    // "full" wins over Inner, matching FilterOf, which sets OnTop only with Inner false.
    const std::string type = f.OnTop ? "full" : f.Inner ? "inner" : "outer";
    std::vector<Value> args;
    for (const Param& p : it->Params) {
        // The same name maps to different fields by kind: color and alpha read f.Default for a
        // convolution, and matrix reads Colour for a colour matrix and Matrix otherwise.
        const std::string n = p.Name;
        Value v;
        if (n == "blurX") v = Value::Num(f.BlurX);
        else if (n == "blurY") v = Value::Num(f.BlurY);
        else if (n == "quality") v = Value::Num(f.Passes);
        else if (n == "distance") v = Value::Num(f.Distance);
        else if (n == "angle") v = Value::Num(f.Angle * degrees);
        else if (n == "strength") v = Value::Num(f.Strength);
        else if (n == "inner") v = Value::Bool(f.Inner);
        else if (n == "knockout") v = Value::Bool(f.Knockout);
        else if (n == "hideObject") v = Value::Bool(f.HideObject);
        else if (n == "type") v = Value::Str(type);
        else if (n == "color") v = rgb(f.Type == Kind::Convolution ? f.Default : f.Color);
        else if (n == "alpha") v = alpha(f.Type == Kind::Convolution ? f.Default : f.Color);
        else if (n == "highlightColor") v = rgb(f.Highlight);
        else if (n == "highlightAlpha") v = alpha(f.Highlight);
        else if (n == "shadowColor") v = rgb(f.Color);
        else if (n == "shadowAlpha") v = alpha(f.Color);
        else if (n == "matrixX") v = Value::Num(f.MatrixX);
        else if (n == "matrixY") v = Value::Num(f.MatrixY);
        else if (n == "divisor") v = Value::Num(f.Divisor);
        else if (n == "bias") v = Value::Num(f.Bias);
        else if (n == "preserveAlpha") v = Value::Bool(f.PreserveAlpha);
        else if (n == "clamp") v = Value::Bool(f.Clamp);
        else if (n == "matrix")
            v = f.Type == Kind::ColorMatrix ? NumberList(rt, {f.Colour.begin(), f.Colour.end()})
                                            : NumberList(rt, {f.Matrix.begin(), f.Matrix.end()});
        else if (n == "colors" || n == "alphas" || n == "ratios") {
            std::vector<double> list;
            // Colors[i] pairs with Ratios[i]; FilterOf pushes both together, so they are the same
            // length.
            for (size_t i = 0; i < f.Colors.size(); ++i) {
                const swf::Rgba& c = f.Colors[i];
                list.push_back(n == "colors" ? static_cast<double>(c.R << 16 | c.G << 8 | c.B)
                               : n == "alphas" ? c.A / 255.0
                                               : static_cast<double>(f.Ratios[i]));
            }
            v = NumberList(rt, list);
        }
        args.push_back(v);
    }
    return rt.Construct(FiltersClass(rt, it->Name), args);
}

}  // namespace qb::script
