#include "flash/movie/TextRestriction.h"

namespace qb::movie {
namespace {

char32_t OtherCase(char32_t c) {
    // The scripts' own case rules: the Latin letters, Latin-1 and Greek
    // and Cyrillic blocks, where upper and lower case sit a fixed step apart.
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
    if (c >= 0x391 && c <= 0x3A9) return c + 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    return c;
}

}  // namespace

TextRestriction::TextRestriction(std::u32string_view rules) {
    bool allow = true;
    openByDefault_ = !rules.empty() && rules[0] == '^';
    for (size_t i = 0; i < rules.size(); ++i) {
        char32_t c = rules[i];
        if (c == '^') {
            allow = !allow;
            continue;
        }
        if (c == '\\') {
            if (++i == rules.size()) break;
            c = rules[i];
        }
        char32_t last = c;
        // "a-z" is a range; a dash at either end stands for itself.
        if (i + 2 < rules.size() && rules[i + 1] == '-') {
            size_t j = i + 2;
            if (rules[j] == '\\' && j + 1 < rules.size()) ++j;
            if (rules[j] >= c) {
                last = rules[j];
                i = j;
            }
        }
        rules_.push_back({c, last, allow});
    }
}

bool TextRestriction::Allows(char32_t c) const {
    // The last rule that speaks of a character decides.
    bool allowed = openByDefault_;
    for (const Rule& r : rules_)
        if (c >= r.First && c <= r.Last) allowed = r.Allow;
    return allowed;
}

std::optional<char32_t> TextRestriction::Admit(char32_t c) const {
    if (Allows(c)) return c;
    if (const char32_t other = OtherCase(c); other != c && Allows(other)) return other;
    return std::nullopt;
}

}  // namespace qb::movie
