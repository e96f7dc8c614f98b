/*
 * Implements the script Date class on a millisecond count since 1970 UTC, held as the object's
 * number primitive. Split and Join convert between that count and calendar fields using integer
 * civil-date arithmetic. Local-time methods shift by the host's offset through ToLocal and
 * FromLocal, and UTC methods skip that shift. Every time stored on an object passes through
 * TimeClip, so it is either an integer in range or NaN.
 */
#include "flash/script/builtins/Builtins.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace qb::script {

namespace {

// Milliseconds in a day.
constexpr double kDay = 86400000.0;

// Days since 1970-01-01 of a civil date (month from 0, may overflow).
double DaysFrom(double year, double month, double day) {
    // The bounds keep the int64 casts below from overflowing; anything outside them gives NaN.
    if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(day) || std::fabs(year) > 1e8 ||
        std::fabs(month) > 1e9)
        return std::nan("");
    // The month is folded into the year first, so year 2000 with month 13 becomes February 2001
    // and month -1 becomes December of the year before.
    year += std::floor(month / 12);
    month = std::fmod(month, 12);
    if (month < 0) month += 12;
    // Counting years from March puts the leap day last, so each 400-year era holds exactly 146097
    // days.
    const int64_t y = static_cast<int64_t>(year) - (month < 2 ? 1 : 0);
    const int64_t m = static_cast<int64_t>(month) + 1;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The day of the month is added unbounded: day 0 is the last day of the month before, and day
    // 32 spills into the next month.
    return static_cast<double>(era * 146097 + doe - 719468) + day - 1;
}

struct Civil {
    double Year, Month, Date, Day, Hours, Minutes, Seconds, Ms;
};

// Splits a UTC or local time into calendar fields. A non-finite time splits as the epoch.
Civil Split(double t) {
    if (!std::isfinite(t)) t = 0;
    // The floor keeps times before 1970 right: -1 ms gives day -1 and 86399999 ms into that day.
    const double days = std::floor(t / kDay);
    double ms = t - days * kDay;
    const int64_t z = static_cast<int64_t>(days) + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    Civil c;
    c.Year = static_cast<double>(y);
    c.Month = static_cast<double>(m - 1);
    c.Date = static_cast<double>(d);
    // 1970-01-01 was a Thursday, so day 0 maps to 4, with Sunday as 0.
    c.Day = std::fmod(days + 4, 7);
    if (c.Day < 0) c.Day += 7;
    c.Hours = std::floor(ms / 3600000);
    ms -= c.Hours * 3600000;
    c.Minutes = std::floor(ms / 60000);
    ms -= c.Minutes * 60000;
    c.Seconds = std::floor(ms / 1000);
    c.Ms = ms - c.Seconds * 1000;
    return c;
}

double Join(const Civil& c) {
    return DaysFrom(c.Year, c.Month, c.Date) * kDay + c.Hours * 3600000 + c.Minutes * 60000 + c.Seconds * 1000 + c.Ms;
}

// Minutes local time is ahead of UTC at `t`.
double LocalOffset(double t) {
    if (!std::isfinite(t)) return 0;
    // Times are cut to whole seconds, and the date range is clamped, before the C library breaks
    // them down.
    const std::time_t s = static_cast<std::time_t>(std::floor(std::clamp(t, -8.64e15, 8.64e15) / 1000));
    std::tm local{}, utc{};
#ifdef _WIN32
    if (localtime_s(&local, &s) || gmtime_s(&utc, &s)) return 0;
#else
    if (!localtime_r(&s, &local) || !gmtime_r(&s, &utc)) return 0;
#endif
    // Seconds are left out, so the offset is whole minutes. A failed conversion counts as offset
    // 0.
    const double l = DaysFrom(local.tm_year + 1900, local.tm_mon, local.tm_mday) * 1440 + local.tm_hour * 60 + local.tm_min;
    const double u = DaysFrom(utc.tm_year + 1900, utc.tm_mon, utc.tm_mday) * 1440 + utc.tm_hour * 60 + utc.tm_min;
    return l - u;
}

double ToLocal(double t) { return t + LocalOffset(t) * 60000; }
// The offset is looked up at a first guess of the UTC time and then again at the corrected time,
// so times near a daylight-saving change use the offset in force there.
double FromLocal(double t) { return t - LocalOffset(t - LocalOffset(t) * 60000) * 60000; }

double Now() {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

// Times beyond 100 million days either side of 1970 are no date.
double TimeClip(double t) { return std::isfinite(t) && std::fabs(t) <= 8.64e15 ? std::trunc(t) : std::nan(""); }

double TimeOf(CallArgs& c) {
    // NaN for anything that is not a Date, or for a Date without a number primitive.
    return c.This && c.This->Class() == ObjectClass::Date && c.This->Primitive.IsNumber() ? c.This->Primitive.N : std::nan("");
}

class DateObject : public Object {
public:
    using Object::Object;
    ObjectClass Class() const override { return ObjectClass::Date; }
};

double FromParts(Runtime& rt, CallArgs& c) {
    Civil p{};
    double* fields[] = {&p.Year, &p.Month, &p.Date, &p.Hours, &p.Minutes, &p.Seconds, &p.Ms};
    // An omitted day of the month defaults to 1, and omitted time fields default to 0.
    p.Date = 1;
    for (size_t i = 0; i < 7 && i < c.Count(); ++i) *fields[i] = rt.ToNumber(c.At(i));
    for (double* f : fields)
        if (!std::isfinite(*f)) return std::nan("");
    p.Year = std::trunc(p.Year);
    // Two-digit years mean the 1900s: Date(99, 0) gives January 1999, while 100 stays year 100.
    if (p.Year >= 0 && p.Year < 100) p.Year += 1900;
    return Join(p);
}

Value Construct(Runtime& rt, CallArgs& c) {
    auto* d = rt.Objects().Make<DateObject>(rt.Protos.Date);
    double t;
    // One argument is taken as milliseconds; two or more are local-time fields.
    if (c.Count() == 0) t = Now();
    else if (c.Count() == 1) t = rt.ToNumber(c.At(0));
    else t = FromLocal(FromParts(rt, c));
    d->Primitive = Value::Num(TimeClip(t));
    return Value::Obj(d);
}

Value Call(Runtime& rt, CallArgs& c) {
    // Called without `new`, Date ignores its arguments and returns the current time as text.
    CallArgs none{nullptr, {}, nullptr};
    Value d = Construct(rt, none);
    (void)c;
    return Value::Str(rt.ToString(d));
}

// Date.UTC takes the same fields as the constructor but applies no local offset.
Value UTC(Runtime& rt, CallArgs& c) { return Value::Num(TimeClip(FromParts(rt, c))); }

enum Field { FYear, FMonth, FDate, FDay, FHours, FMinutes, FSeconds, FMs };

template <Field F, bool Utc>
Value Getter(Runtime&, CallArgs& c) {
    // An invalid date gives NaN for every field.
    const double t = TimeClip(TimeOf(c));
    if (std::isnan(t)) return Value::Num(t);
    const Civil p = Split(Utc ? t : ToLocal(t));
    const double v[] = {p.Year, p.Month, p.Date, p.Day, p.Hours, p.Minutes, p.Seconds, p.Ms};
    return Value::Num(v[F]);
}

// setX(value, further fields...): the fields from F on, as many as given.
template <Field F, bool Utc>
Value Setter(Runtime& rt, CallArgs& c) {
    if (!c.This || c.This->Class() != ObjectClass::Date) return Value{};
    double t = TimeClip(TimeOf(c));
    // An invalid date is set as if it held the epoch, so setFullYear(2000) on one gives a real
    // date.
    if (std::isnan(t)) t = 0;
    Civil p = Split(Utc ? t : ToLocal(t));
    double* fields[] = {&p.Year, &p.Month, &p.Date, nullptr, &p.Hours, &p.Minutes, &p.Seconds, &p.Ms};
    size_t arg = 0;
    // Arguments fill consecutive fields from F. The date setters stop at the day of the month, and
    // the time setters run through milliseconds, so setMonth(5, 10) also sets the date to 10. The
    // day-of-week slot is null and never takes an argument.
    const int last = F <= FDate ? FDate : FMs;
    for (int f = F; f <= last && arg < c.Count(); ++f) {
        if (!fields[f]) continue;
        *fields[f] = rt.ToNumber(c.At(arg++));
    }
    double out = Join(p);
    if (!Utc) out = FromLocal(out);
    out = TimeClip(out);
    c.This->Primitive = Value::Num(out);
    return Value::Num(out);
}

Value GetTime(Runtime&, CallArgs& c) { return Value::Num(TimeOf(c)); }

Value SetTime(Runtime& rt, CallArgs& c) {
    if (!c.This || c.This->Class() != ObjectClass::Date) return Value{};
    c.This->Primitive = Value::Num(TimeClip(rt.ToNumber(c.At(0))));
    return c.This->Primitive;
}

Value TimezoneOffset(Runtime&, CallArgs& c) {
    const double t = TimeOf(c);
    // The result has the opposite sign of LocalOffset: one hour ahead of UTC gives -60.
    return Value::Num(std::isnan(t) ? t : -LocalOffset(t));
}

Value ToStringFn(Runtime&, CallArgs& c) {
    const double t = TimeClip(TimeOf(c));
    if (std::isnan(t)) return Value::Str("Invalid Date");
    const Civil p = Split(ToLocal(t));
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const double off = LocalOffset(t);
    // An offset of -90 minutes prints as GMT-0130.
    const int oh = static_cast<int>(std::fabs(off)) / 60, om = static_cast<int>(std::fabs(off)) % 60;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %s %d %02d:%02d:%02d GMT%c%02d%02d %d", kDays[static_cast<int>(p.Day)],
                  kMonths[static_cast<int>(p.Month)], static_cast<int>(p.Date), static_cast<int>(p.Hours),
                  static_cast<int>(p.Minutes), static_cast<int>(p.Seconds), off < 0 ? '-' : '+', oh, om,
                  static_cast<int>(p.Year));
    return Value::Str(buf);
}

}  // namespace

void InstallDate(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    rt.Protos.Date = proto;
    FunctionObject* ctor = DefineClass(rt, "Date", Call, Construct, proto);
    rt.Method(ctor, "UTC", UTC);
    rt.Method(proto, "getTime", GetTime);
    rt.Method(proto, "valueOf", GetTime);
    rt.Method(proto, "setTime", SetTime);
    rt.Method(proto, "toString", ToStringFn);
    rt.Method(proto, "getTimezoneOffset", TimezoneOffset);
    rt.Method(proto, "getFullYear", Getter<FYear, false>);
    // The year minus 1900, from the local full year. NaN stays NaN.
    rt.Method(proto, "getYear", [](Runtime& r, CallArgs& c) {
        Value y = Getter<FYear, false>(r, c);
        return Value::Num(y.N - 1900);
    });
    rt.Method(proto, "getMonth", Getter<FMonth, false>);
    rt.Method(proto, "getDate", Getter<FDate, false>);
    rt.Method(proto, "getDay", Getter<FDay, false>);
    rt.Method(proto, "getHours", Getter<FHours, false>);
    rt.Method(proto, "getMinutes", Getter<FMinutes, false>);
    rt.Method(proto, "getSeconds", Getter<FSeconds, false>);
    rt.Method(proto, "getMilliseconds", Getter<FMs, false>);
    rt.Method(proto, "getUTCFullYear", Getter<FYear, true>);
    rt.Method(proto, "getUTCMonth", Getter<FMonth, true>);
    rt.Method(proto, "getUTCDate", Getter<FDate, true>);
    rt.Method(proto, "getUTCDay", Getter<FDay, true>);
    rt.Method(proto, "getUTCHours", Getter<FHours, true>);
    rt.Method(proto, "getUTCMinutes", Getter<FMinutes, true>);
    rt.Method(proto, "getUTCSeconds", Getter<FSeconds, true>);
    rt.Method(proto, "getUTCMilliseconds", Getter<FMs, true>);
    rt.Method(proto, "setFullYear", Setter<FYear, false>);
    rt.Method(proto, "setMonth", Setter<FMonth, false>);
    rt.Method(proto, "setDate", Setter<FDate, false>);
    rt.Method(proto, "setHours", Setter<FHours, false>);
    rt.Method(proto, "setMinutes", Setter<FMinutes, false>);
    rt.Method(proto, "setSeconds", Setter<FSeconds, false>);
    rt.Method(proto, "setMilliseconds", Setter<FMs, false>);
    rt.Method(proto, "setUTCFullYear", Setter<FYear, true>);
    rt.Method(proto, "setUTCMonth", Setter<FMonth, true>);
    rt.Method(proto, "setUTCDate", Setter<FDate, true>);
    rt.Method(proto, "setUTCHours", Setter<FHours, true>);
    rt.Method(proto, "setUTCMinutes", Setter<FMinutes, true>);
    rt.Method(proto, "setUTCSeconds", Setter<FSeconds, true>);
    rt.Method(proto, "setUTCMilliseconds", Setter<FMs, true>);
}

}  // namespace qb::script
