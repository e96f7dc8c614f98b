#pragma once
#include "flash/script/Value.h"

#include <string>
#include <vector>

namespace qb::movie { class EditField; }

namespace qb::script {

class Runtime;

// A text field's own properties (text, htmlText, border, variable...) as
// its face answers them. False for a name that is none of them.
bool GetFieldProperty(Runtime& rt, movie::EditField& field, const std::string& name, Value& out);
bool SetFieldProperty(Runtime& rt, movie::EditField& field, const std::string& name, const Value& v);
void FieldPropertyNames(std::vector<std::string>& out);

// A field's text as scripts see it: its bound variable's value once set.
std::string FieldTextValue(Runtime& rt, movie::EditField& field);
// Sets a field's plain text, and its variable when it is bound to one.
void SetFieldText(Runtime& rt, movie::EditField& field, const std::string& text);
// The field's first character (or its new-text format) sets how the
// whole field is drawn: its font (an embedded one of that name, when the
// movie has it), size, colour and paragraph.
void ShowFieldFormat(Runtime& rt, movie::EditField& field);
// The field's text goes to its variable, when it is bound to one.
void StoreFieldVariable(Runtime& rt, movie::EditField& field);

}  // namespace qb::script
