/*
 * Builds the global Math object. Each function converts its arguments with rt.ToNumber, computes
 * with the C++ math library and returns a number. The constants come from std::numbers. Math
 * itself is added to the global object as a non-enumerable constant, and every method and constant
 * is attached once, at install time.
 */
#include "flash/script/builtins/Builtins.h"

#include <cmath>
#include <numbers>
#include <random>

namespace qb::script {

namespace {

// A missing argument reads as NaN, so Math.sqrt() and Math.pow(2) both give NaN.
double Arg(Runtime& rt, CallArgs& c, size_t i) { return i < c.Count() ? rt.ToNumber(c.At(i)) : std::nan(""); }

// Wraps a one-argument double function as a script method; only the first argument is read and any
// others are ignored.
template <double (*F)(double)>
Value Unary(Runtime& rt, CallArgs& c) {
    return Value::Num(F(Arg(rt, c, 0)));
}

double Abs(double x) { return std::fabs(x); }
double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }
// Halves round upward rather than away from zero: 2.5 gives 3, but -2.5 gives floor(-2.0) = -2.
double Round(double x) { return std::floor(x + 0.5); }
double Sqrt(double x) { return std::sqrt(x); }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }
double Atan(double x) { return std::atan(x); }
double Exp(double x) { return std::exp(x); }
double Log(double x) { return std::log(x); }

Value Atan2(Runtime& rt, CallArgs& c) { return Value::Num(std::atan2(Arg(rt, c, 0), Arg(rt, c, 1))); }
Value Pow(Runtime& rt, CallArgs& c) { return Value::Num(std::pow(Arg(rt, c, 0), Arg(rt, c, 1))); }

// With no arguments the answer is Infinity (and -Infinity for max). Once any argument is NaN the
// running result stays NaN to the end, so min(1, NaN, 0) is NaN.
Value Min(Runtime& rt, CallArgs& c) {
    if (c.Count() == 0) return Value::Num(INFINITY);
    double m = Arg(rt, c, 0);
    for (size_t i = 1; i < c.Count(); ++i) {
        const double x = Arg(rt, c, i);
        if (std::isnan(x) || std::isnan(m)) m = std::nan("");
        else m = std::min(m, x);
    }
    return Value::Num(m);
}

Value Max(Runtime& rt, CallArgs& c) {
    if (c.Count() == 0) return Value::Num(-INFINITY);
    double m = Arg(rt, c, 0);
    for (size_t i = 1; i < c.Count(); ++i) {
        const double x = Arg(rt, c, i);
        if (std::isnan(x) || std::isnan(m)) m = std::nan("");
        else m = std::max(m, x);
    }
    return Value::Num(m);
}

// Draws from the runtime's own generator, so every call shares one engine state; values lie in [0,
// 1).
Value Random(Runtime& rt, CallArgs&) { return Value::Num(std::uniform_real_distribution<double>(0, 1)(rt.Random())); }

}  // namespace

void InstallMath(Runtime& rt) {
    Object* math = rt.NewObject();
    rt.Constant(rt.Global(), "Math", Value::Obj(math), DontEnum);
    rt.Method(math, "abs", Unary<Abs>);
    rt.Method(math, "floor", Unary<Floor>);
    rt.Method(math, "ceil", Unary<Ceil>);
    rt.Method(math, "round", Unary<Round>);
    rt.Method(math, "sqrt", Unary<Sqrt>);
    rt.Method(math, "sin", Unary<Sin>);
    rt.Method(math, "cos", Unary<Cos>);
    rt.Method(math, "tan", Unary<Tan>);
    rt.Method(math, "asin", Unary<Asin>);
    rt.Method(math, "acos", Unary<Acos>);
    rt.Method(math, "atan", Unary<Atan>);
    rt.Method(math, "exp", Unary<Exp>);
    rt.Method(math, "log", Unary<Log>);
    rt.Method(math, "atan2", Atan2);
    rt.Method(math, "pow", Pow);
    rt.Method(math, "min", Min);
    rt.Method(math, "max", Max);
    rt.Method(math, "random", Random);
    rt.Constant(math, "PI", Value::Num(std::numbers::pi));
    rt.Constant(math, "E", Value::Num(std::numbers::e));
    rt.Constant(math, "LN2", Value::Num(std::numbers::ln2));
    rt.Constant(math, "LN10", Value::Num(std::numbers::ln10));
    rt.Constant(math, "LOG2E", Value::Num(std::numbers::log2e));
    rt.Constant(math, "LOG10E", Value::Num(std::numbers::log10e));
    rt.Constant(math, "SQRT2", Value::Num(std::numbers::sqrt2));
    rt.Constant(math, "SQRT1_2", Value::Num(std::numbers::sqrt2 / 2));
}

}  // namespace qb::script
