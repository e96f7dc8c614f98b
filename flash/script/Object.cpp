/*
 * PropertyMap keeps an object's properties in a vector in the order they were made. It searches
 * them linearly up to kLinear entries, and past that through an index from folded names to vector
 * positions. ArrayObject keeps its elements apart in Elements, with a parallel Order of sequence
 * numbers drawn from the same counter as the properties, so for-in can merge elements and named
 * properties by when each was made. The Special hooks answer length and index names before the map
 * is consulted, while TraceRefs and Footprint serve the heap's collector and byte budget.
 */
#include "flash/script/Object.h"

#include "flash/script/Heap.h"
#include "flash/script/Runtime.h"

#include <algorithm>
#include <cctype>

namespace qb::script {

std::string PropertyMap::Key(const std::string& name) const {
    if (!fold_) return name;
    std::string k = name;
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

bool PropertyMap::Same(const std::string& a, const std::string& b) const {
    if (a.size() != b.size()) return false;
    if (!fold_) return a == b;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The index holds vector positions, so any shift needs a full rebuild; at kLinear entries or fewer
// it stays empty and Find scans instead.
void PropertyMap::Reindex() {
    index_.clear();
    if (entries_.size() <= kLinear) return;
    for (uint32_t i = 0; i < entries_.size(); ++i) index_[Key(entries_[i].Name)] = i;
}

Property* PropertyMap::Find(const std::string& name) {
    if (entries_.size() <= kLinear) {
        for (auto& e : entries_)
            if (Same(e.Name, name)) return &e;
        return nullptr;
    }
    auto it = index_.find(Key(name));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

Property& PropertyMap::Insert(const std::string& name, bool* made) {
    if (Property* p = Find(name)) {
        if (made) *made = false;
        return *p;
    }
    if (made) *made = true;
    entries_.push_back(Property{name, {}, nullptr, nullptr, 0, ++seq_});
    // The ninth entry builds the whole index at once; later ones add only themselves. Returned
    // references point into the vector and may dangle after a later Insert.
    if (entries_.size() == kLinear + 1) Reindex();
    else if (entries_.size() > kLinear + 1) index_[Key(name)] = static_cast<uint32_t>(entries_.size() - 1);
    return entries_.back();
}

bool PropertyMap::Erase(const std::string& name) {
    Property* p = Find(name);
    if (!p) return false;
    entries_.erase(entries_.begin() + (p - entries_.data()));
    Reindex();
    return true;
}

void Object::TraceRefs(Marker& m) {
    m.Mark(Proto);
    m.Mark(Primitive);
    for (auto& p : Props.Entries()) {
        m.Mark(p.V);
        m.Mark(p.Getter);
        m.Mark(p.Setter);
    }
    for (Object* i : Interfaces) m.Mark(i);
}

size_t PropertyMap::Footprint() const {
    size_t n = entries_.capacity() * sizeof(Property) + index_.size() * (sizeof(std::pair<std::string, uint32_t>) + 16);
    for (const auto& p : entries_) n += HeapBytes(p.Name) + HeapBytes(p.V.S);
    for (const auto& [key, at] : index_) n += HeapBytes(key);
    return n;
}

size_t Object::Footprint() const {
    return sizeof(Object) + Props.Footprint() + HeapBytes(Primitive.S) + Interfaces.capacity() * sizeof(Object*);
}

// At most nine digits keeps the value below 10^9; a leading zero is refused except in "0" itself.
bool ArrayIndex(const std::string& name, size_t& index) {
    if (name.empty() || name.size() > 9) return false;
    if (name.size() > 1 && name[0] == '0') return false;
    size_t v = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<size_t>(c - '0');
    }
    index = v;
    return true;
}

namespace {
bool IsLength(const std::string& name, int version) {
    if (version >= 7) return name == "length";
    if (name.size() != 6) return false;
    for (size_t i = 0; i < 6; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != "length"[i]) return false;
    return true;
}
}  // namespace

// Slots appended by built-in code get fresh numbers here, counting as set; a longer Order is
// trimmed.
void ArrayObject::Sync() {
    while (Order.size() < Elements.size()) Order.push_back(Props.TakeSeq());
    Order.resize(Elements.size());
}

void ArrayObject::Resize(Heap& heap, size_t n) {
    Sync();
    n = std::min(n, kMaxLength);
    // Growth is charged before the resize, so HeapExhausted leaves Elements as it was; new slots
    // get Order 0, which marks them as holes.
    if (n > Elements.size()) heap.Reserve((n - Elements.size()) * kSlotBytes);
    Elements.resize(n);
    Order.resize(n, 0);
}

void ArrayObject::Renumber() {
    Order.resize(Elements.size());
    for (auto& o : Order) o = Props.TakeSeq();
}

bool ArrayObject::GetSpecial(Runtime& rt, const std::string& name, Value& out) {
    if (IsLength(name, rt.Version())) {
        out = Value::Num(static_cast<double>(Elements.size()));
        return true;
    }
    size_t i;
    if (ArrayIndex(name, i) && i < Elements.size()) {
        out = Elements[i];
        return true;
    }
    return false;
}

bool ArrayObject::SetSpecial(Runtime& rt, const std::string& name, const Value& v) {
    if (IsLength(name, rt.Version())) {
        const double n = rt.ToNumber(v);
        // Negative, NaN or too large lengths are ignored yet still reported handled, so they never
        // reach the map; 2.7 truncates to 2.
        if (n >= 0 && n < static_cast<double>(kMaxLength)) Resize(rt.Objects(), static_cast<size_t>(n));
        return true;
    }
    size_t i;
    if (!ArrayIndex(name, i) || i >= kMaxLength) return false;
    // Setting "5" on a three-element array grows it to six, leaving slots 3 and 4 as holes.
    if (i >= Elements.size()) Resize(rt.Objects(), i + 1);
    Sync();
    Elements[i] = v;
    // Overwriting keeps the slot's first number, so for-in order follows when it was first set.
    if (!Order[i]) Order[i] = Props.TakeSeq();
    return true;
}

bool ArrayObject::HasSpecial(Runtime& rt, const std::string& name) {
    size_t i;
    return IsLength(name, rt.Version()) || (ArrayIndex(name, i) && i < Elements.size());
}

bool ArrayObject::DeleteSpecial(const std::string& name) {
    size_t i;
    if (!ArrayIndex(name, i) || i >= Elements.size()) return false;
    Sync();
    Elements[i] = Value{};
    Order[i] = 0;
    return true;
}

void ArrayObject::SpecialKeys(std::vector<std::pair<uint64_t, std::string>>& out) {
    Sync();
    for (size_t i = 0; i < Elements.size(); ++i)
        if (Order[i]) out.emplace_back(Order[i], std::to_string(i));
}

void ArrayObject::TraceRefs(Marker& m) {
    Object::TraceRefs(m);
    for (auto& v : Elements) m.Mark(v);
}

size_t ArrayObject::Footprint() const {
    size_t n = Object::Footprint() + Elements.capacity() * sizeof(Value) + Order.capacity() * sizeof(uint64_t);
    for (const Value& v : Elements) n += HeapBytes(v.S);
    return n;
}

}  // namespace qb::script
