#pragma once
#include "flash/script/Runtime.h"

namespace qb::script {

// Installs every built-in class and global function of the runtime, from
// the one table in Registry.cpp.
void InstallBuiltins(Runtime& rt);

// One installer a class; each puts its constructor (or object) on _global.
void InstallObject(Runtime& rt);
void InstallFunction(Runtime& rt);
void InstallArray(Runtime& rt);
void InstallString(Runtime& rt);
void InstallNumber(Runtime& rt);
void InstallBoolean(Runtime& rt);
void InstallMath(Runtime& rt);
void InstallDate(Runtime& rt);
void InstallGlobals(Runtime& rt);
void InstallMovieClip(Runtime& rt);
void InstallColor(Runtime& rt);
void InstallSound(Runtime& rt);
void InstallSystem(Runtime& rt);
void InstallXmlNode(Runtime& rt);
void InstallXml(Runtime& rt);
void InstallLoadVars(Runtime& rt);
void InstallSelection(Runtime& rt);
void InstallTextField(Runtime& rt);  // after MovieClip: adds createTextField to it
void InstallTextFormat(Runtime& rt);

// Gives an object listeners (addListener, removeListener, broadcastMessage).
void MakeBroadcaster(Runtime& rt, Object* o);

// A property read (and written, with `set`) through built-in functions,
// hidden from for-in.
void Accessor(Runtime& rt, Object* on, const std::string& name, NativeFn get, NativeFn set = nullptr);

// A class constructor on _global with `proto` as its prototype.

FunctionObject* DefineClass(Runtime& rt, const std::string& name, NativeFn call, NativeFn construct, Object* proto);

}  // namespace qb::script
