#pragma once
#include "flash/movie/TextFormat.h"
#include "flash/script/Object.h"

namespace qb::script {

// A TextFormat: its parts read null until set.
class TextFormatObject : public Object {
public:
    using Object::Object;
    ObjectClass Class() const override { return ObjectClass::TextFormat; }
    bool GetSpecial(Runtime& rt, const std::string& name, Value& out) override;
    bool SetSpecial(Runtime& rt, const std::string& name, const Value& v) override;
    bool HasSpecial(Runtime& rt, const std::string& name) override;
    void SpecialKeys(std::vector<std::pair<uint64_t, std::string>>& out) override;

    movie::TextFormat Format;
};

// A new TextFormat object holding `f`.
Value MakeTextFormat(Runtime& rt, const movie::TextFormat& f);
// The format a value holds, null when it is no TextFormat.
const movie::TextFormat* FormatOf(const Value& v);

}  // namespace qb::script
