#include "flash/movie/FieldText.h"

#include "flash/movie/LowerCase.h"
#include "flash/movie/Movie.h"
#include "flash/script/Runtime.h"

namespace qb::movie {

std::string FieldText(const DisplayObject& field, const EditTextDef& def, const Movie& movie) {
    if (def.VariableName.empty() || !field.Parent) return def.InitialText;
    std::string name = def.VariableName;
    Clip* owner = field.Parent;
    std::shared_ptr<DisplayObject> keep;
    if (const size_t cut = name.find_last_of(":."); cut != std::string::npos) {
        // Resolving reads the stage and changes nothing.
        keep = ResolvePath(name.substr(0, cut), *field.Parent, const_cast<Clip&>(movie.Root()));
        owner = keep ? keep->AsClip() : nullptr;
        name = name.substr(cut + 1);
    }
    if (!owner || !owner->Face) return def.InitialText;
    // Only a stored value shows: reading a field never runs a getter.
    const script::Property* p = owner->Face->Props.Find(name);
    if (!p || p->Getter || p->V.IsUndefined()) return def.InitialText;
    if (!p->V.IsObject()) return script::PrimitiveToString(p->V, movie.Version());
    return const_cast<Movie&>(movie).Scripts().ToString(p->V);
}

}  // namespace qb::movie
