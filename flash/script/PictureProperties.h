#pragma once
#include "flash/script/Value.h"

#include <string>

namespace qb::movie { class DisplayObject; }

namespace qb::script {

class Runtime;

// The picture properties movies of version 8 on see on a clip (blendMode,
// cacheAsBitmap): false when `name` is none of them.
bool GetPictureProperty(Runtime& rt, movie::DisplayObject& d, const std::string& name, Value& out);
bool SetPictureProperty(Runtime& rt, movie::DisplayObject& d, const std::string& name, const Value& v);

}  // namespace qb::script
