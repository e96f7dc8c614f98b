#pragma once
#include "flash/script/Runtime.h"

namespace qb::script {

// What XML and LoadVars share: load, sendAndLoad, getBytesLoaded,
// getBytesTotal and contentType on their prototypes. A load answers true
// once the request is queued; the file comes through onData on a later
// frame, whose default hands the text to parseXML or decode, then calls onLoad.
enum class LoadedText { Xml, Variables };
void InstallLoading(Runtime& rt, Object* proto, LoadedText parse);

}  // namespace qb::script
