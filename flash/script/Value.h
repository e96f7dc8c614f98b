#pragma once
#include <cstdint>
#include <string>

namespace qb::script {

class Object;

// A script value. Objects are the heap's; a value only points at one, and
// the collector finds it through whatever holds the value.
struct Value {
    enum class Kind : uint8_t { Undefined, Null, Bool, Number, String, Object };
    Kind K = Kind::Undefined;
    bool B = false;
    double N = 0;
    std::string S;
    Object* O = nullptr;

    static Value Null() { Value v; v.K = Kind::Null; return v; }
    static Value Bool(bool b) { Value v; v.K = Kind::Bool; v.B = b; return v; }
    static Value Num(double n) { Value v; v.K = Kind::Number; v.N = n; return v; }
    static Value Str(std::string s) { Value v; v.K = Kind::String; v.S = std::move(s); return v; }
    static Value Obj(Object* o) { Value v; if (o) { v.K = Kind::Object; v.O = o; } return v; }

    bool IsUndefined() const { return K == Kind::Undefined; }
    bool IsNull() const { return K == Kind::Null; }
    bool IsNullish() const { return K == Kind::Undefined || K == Kind::Null; }
    bool IsObject() const { return K == Kind::Object; }
    bool IsString() const { return K == Kind::String; }
    bool IsNumber() const { return K == Kind::Number; }
};

// Conversions of primitives as the player does them for a movie of
// `version`; objects need the runtime (Runtime::ToNumber and friends).
double StringToNumber(const std::string& s, int version);
double PrimitiveToNumber(const Value& v, int version);
std::string PrimitiveToString(const Value& v, int version);
bool ToBoolean(const Value& v, int version);
std::string NumberToString(double n);
// A character code as script strings hold it: UTF-8, up to 0xFFFF.
std::string Utf8(uint32_t code);
// `<` on strings: by character, where a pair of surrogates written as two
// three-byte sequences counts as the one character it encodes.
bool StringLess(const std::string& a, const std::string& b);
// Whether a script's name is `known`: exactly from version 7, ignoring
// case before.
bool SameName(int version, const std::string& name, const char* known);
// Wrapping to 32 bits as the bit operations do.
int32_t ToInt32(double n);
uint32_t ToUint32(double n);

}  // namespace qb::script
