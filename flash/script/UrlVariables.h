#pragma once
#include <string>

namespace qb::script {

class Object;
class Runtime;

// "a=1&b=two%20words" as loadVariables and LoadVars.decode read it: each
// pair becomes a text property of `into`; + and %XX decode, empty pairs
// are skipped, a name without = gets empty text.
void DecodeVariables(Runtime& rt, Object* into, const std::string& text);
// The reverse, over what a for-in loop of `from` visits in its order
// (newest first); everything but
// letters and digits is %XX-escaped.
std::string EncodeVariables(Runtime& rt, Object* from);

}  // namespace qb::script
