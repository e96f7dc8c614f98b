/*
 * Converts a field's characters to the movie's encoding and finds the text a variable-bound field
 * shows. FieldText returns the field's own text whenever the variable name, its owning clip, or a
 * stored value is missing.
 */
#include "flash/movie/FieldText.h"

#include "flash/movie/LowerCase.h"
#include "flash/movie/Movie.h"
#include "flash/script/Runtime.h"

namespace qb::movie {

std::string EncodeText(std::u32string_view text, bool utf8) {
    std::string out;
    for (char32_t c : text) {
        // Without UTF-8 only each character's low byte is kept: U+0141 becomes 0x41.
        if (!utf8) out.push_back(static_cast<char>(c & 0xFF));
        else out += script::Utf8(c);
    }
    return out;
}

std::string FieldText(const EditField& field, const Movie& movie) {
    const EditTextDef& def = field.Def();
    std::string own = EncodeText(field.Rich().Chars, field.Utf8());
    if (def.VariableName.empty() || !field.Parent) return own;
    std::string name = def.VariableName;
    Clip* owner = field.Parent;
    std::shared_ptr<DisplayObject> keep;
    // The path before the last ':' or '.' is resolved from the field's parent, so "/game:score"
    // looks up "score" on "/game"; `keep` holds that object alive while `owner` points into it.
    if (const size_t cut = name.find_last_of(":."); cut != std::string::npos) {
        // Resolving reads the stage and changes nothing.
        keep = ResolvePath(name.substr(0, cut), *field.Parent, const_cast<Clip&>(movie.Root()));
        owner = keep ? keep->AsClip() : nullptr;
        name = name.substr(cut + 1);
    }
    if (!owner || !owner->Face) return own;
    // Only a stored value shows: reading a field never runs a getter.
    const script::Property* p = owner->Face->Props.Find(name);
    // A getter, a missing property or an undefined value all leave the field's own text.
    if (!p || p->Getter || p->V.IsUndefined()) return own;
    // Primitives convert by the movie's version rules, objects through the script runtime.
    std::string value = !p->V.IsObject() ? script::PrimitiveToString(p->V, movie.Version())
                                         : const_cast<Movie&>(movie).Scripts().ToString(p->V);
    // An HTML field shows the value parsed as HTML with the field's new-text format and
    // white-space setting, reduced to its characters.
    if (def.Html) value = EncodeText(ParseHtml(DecodeText(value, field.Utf8()), field.NewFormat, field.CondenseWhite, def.Multiline).Chars, field.Utf8());
    return value;
}

}  // namespace qb::movie
