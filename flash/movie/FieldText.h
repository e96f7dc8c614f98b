#pragma once
#include "flash/movie/EditField.h"

#include <string>

namespace qb::movie {

class Movie;

// What a text field shows, as plain text in the movie's encoding: the
// value of the variable it is bound to ("score", "_root.score",
// "/game:score") once the movie's scripts set it, its own text until then.
std::string FieldText(const EditField& field, const Movie& movie);

// A field's text in the movie's encoding.
std::string EncodeText(std::u32string_view text, bool utf8);

}  // namespace qb::movie
