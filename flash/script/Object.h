#pragma once
#include "flash/script/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qb::script {

class Heap;
class Marker;
class Runtime;

// Bytes a string keeps outside itself.
inline size_t HeapBytes(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }

// Attributes of a property (the bits ASSetPropFlags sets).
enum PropertyFlags : uint8_t { DontEnum = 1, DontDelete = 2, ReadOnly = 4 };

struct Property {
    std::string Name;  // as first written
    Value V;
    Object* Getter = nullptr;  // addProperty: read and write through functions
    Object* Setter = nullptr;
    uint8_t Flags = 0;
    uint64_t Seq = 0;  // when it was made, for the order of for-in
};

// An object's own properties in the order they were made. Names compare
// without case in movies before version 7.
class PropertyMap {
public:
    void SetFold(bool fold) { fold_ = fold; }
    Property* Find(const std::string& name);
    // The property, made (as undefined) when missing.
    Property& Insert(const std::string& name, bool* made = nullptr);
    bool Erase(const std::string& name);
    std::vector<Property>& Entries() { return entries_; }
    const std::vector<Property>& Entries() const { return entries_; }
    size_t Size() const { return entries_.size(); }
    // Bytes the map and its values hold (objects they name aside).
    size_t Footprint() const;
    // A number later than every property made so far.
    uint64_t TakeSeq() { return ++seq_; }

private:
    std::string Key(const std::string& name) const;
    bool Same(const std::string& a, const std::string& b) const;
    void Reindex();

    static constexpr size_t kLinear = 8;  // up to this many, no index
    bool fold_ = false;
    uint64_t seq_ = 0;
    std::vector<Property> entries_;
    std::unordered_map<std::string, uint32_t> index_;
};

// What kind of built-in thing an object is, where scripts can tell.
enum class ObjectClass : uint8_t { Plain, Function, Array, Clip, Boolean, Number, String, Date, Super, Arguments, Scope, Color, Sound, XmlNode, TextFormat, Other };

// An object on the script heap: its own properties, its prototype, and for
// the built-in kinds what they wrap. Subclasses answer names that are not
// in the map (an array's elements, a clip's _x) and list what they reach.
class Object {
public:
    explicit Object(Object* proto = nullptr) : Proto(proto) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    virtual ObjectClass Class() const { return ObjectClass::Plain; }
    // Names the map does not hold; false when this object has no such one.
    virtual bool GetSpecial(Runtime&, const std::string&, Value&) { return false; }
    // True when the name was taken care of (the map is then left alone).
    virtual bool SetSpecial(Runtime&, const std::string&, const Value&) { return false; }
    virtual bool HasSpecial(Runtime&, const std::string&) { return false; }
    virtual bool DeleteSpecial(const std::string&) { return false; }
    // Names of the special ones a for-in loop visits, with when each was made.
    virtual void SpecialKeys(std::vector<std::pair<uint64_t, std::string>>&) {}
    virtual void TraceRefs(Marker& m);
    // Bytes it holds (the objects it names aside), for the heap's budget.
    virtual size_t Footprint() const;

    Object* Proto;
    PropertyMap Props;
    Value Primitive;                  // Boolean, Number, String wrappers; a Date's time
    std::vector<Object*> Interfaces;  // `implements`, on a prototype
    bool Marked = false;
};

class ArrayObject : public Object {
public:
    using Object::Object;
    ObjectClass Class() const override { return ObjectClass::Array; }
    bool GetSpecial(Runtime&, const std::string& name, Value& out) override;
    bool SetSpecial(Runtime& rt, const std::string& name, const Value& v) override;
    bool HasSpecial(Runtime&, const std::string& name) override;
    bool DeleteSpecial(const std::string& name) override;
    void SpecialKeys(std::vector<std::pair<uint64_t, std::string>>& out) override;
    void TraceRefs(Marker& m) override;
    size_t Footprint() const override;

    // The length a script may give an array.
    static constexpr size_t kMaxLength = 1 << 24;
    // What each slot takes.
    static constexpr size_t kSlotBytes = sizeof(Value) + sizeof(uint64_t);
    // A longer array gains holes (charged to `heap` first: HeapExhausted
    // when they do not fit); a shorter one loses its tail.
    void Resize(Heap& heap, size_t n);
    // Every slot a set element, made in index order (after shift, sort...).
    void Renumber();
    std::vector<Value> Elements;
    // When each slot was set (0: a hole), for the order of for-in. Slots
    // past its end were appended by built-in code and count as set.
    std::vector<uint64_t> Order;

private:
    void Sync();
};

// "12" names element 12; "012", "-1" and "1.5" are plain names.
bool ArrayIndex(const std::string& name, size_t& index);

}  // namespace qb::script
