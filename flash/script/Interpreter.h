#pragma once
#include "flash/script/Function.h"
#include "flash/script/Value.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qb::movie { class Clip; }

namespace qb::script {

class Runtime;

// A frame's (or a clip event's) action list, run on `clip`'s timeline.
// Throws ScriptAbort when cut off; a script's uncaught throw ends it.
void RunFrameCode(Runtime& rt, movie::Clip& clip, std::span<const uint8_t> code);
// A call of a script function.
Value RunFunction(Runtime& rt, FunctionObject& fn, Object* self, const std::vector<Value>& args, Object* home);

}  // namespace qb::script
