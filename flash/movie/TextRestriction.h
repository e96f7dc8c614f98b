#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb::movie {

// The characters a user may type into a field, written as a script gives
// them: "A-Z 0-9" lets in those, "^aeiou" all but the vowels, "a-z^x" the
// small letters but x; a backslash takes the next character as itself.
// A character the rules refuse is let in as its other case when that is
// allowed, as typing "B" into a field that takes "a-z" gives "b".
class TextRestriction {
public:
    explicit TextRestriction(std::u32string_view rules);

    // What `c` becomes in the field, or nothing if it may not go in.
    std::optional<char32_t> Admit(char32_t c) const;

private:
    struct Rule {
        char32_t First, Last;
        bool Allow;
    };
    bool Allows(char32_t c) const;

    std::vector<Rule> rules_;
    bool openByDefault_ = false;
};

}  // namespace qb::movie
