#pragma once
#include "flash/movie/TextLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qb::movie {

// How a run of a field's text looks. Each part is set or unset: a format
// handed to a field changes only what it sets, and the format of a span
// whose characters differ leaves the differing parts unset.
struct TextFormat {
    std::optional<std::string> Font, Url, Target, Display;
    std::optional<double> Size, LeftMargin, RightMargin, Indent, Leading, BlockIndent, LetterSpacing;
    std::optional<uint32_t> Color;
    std::optional<bool> Bold, Italic, Underline, Bullet, Kerning;
    std::optional<TextAlign> Align;
    std::optional<std::vector<double>> TabStops;

    // Takes every part `other` sets.
    void Apply(const TextFormat& other);
    // Unsets every part where `other` differs.
    void KeepCommon(const TextFormat& other);
    bool operator==(const TextFormat&) const = default;
};

// A field's format when nothing says otherwise.
TextFormat DefaultTextFormat();

const char* AlignName(TextAlign a);
std::optional<TextAlign> AlignNamed(std::string_view name);  // any case

}  // namespace qb::movie
