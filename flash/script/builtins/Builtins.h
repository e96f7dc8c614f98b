#pragma once
#include "flash/script/Runtime.h"
#include "flash/swf/Types.h"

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
void InstallPoint(Runtime& rt);
void InstallRectangle(Runtime& rt);
void InstallMatrix(Runtime& rt);
void InstallColorTransform(Runtime& rt);
void InstallTransform(Runtime& rt);

// The flash.geom package object, made on _global when missing.
Object* GeomPackage(Runtime& rt);
// A class of flash.geom whose `new` runs `init` on a plain object.
FunctionObject* DefineGeomClass(Runtime& rt, const std::string& name, NativeFn init, Object* proto);
// flash.geom.<name> as scripts see it now (undefined when gone).
Value GeomClass(Runtime& rt, const std::string& name);
// new flash.geom.<name>(args...), through the package as it is now.
Value NewGeom(Runtime& rt, const std::string& name, const std::vector<Value>& args);
// A new flash.geom.ColorTransform holding `cx`.
Value ColorTransformValue(Runtime& rt, const swf::ColorTransform& cx);
// What a ColorTransform object holds, in display-list units; false for
// anything else.
bool ColorTransformOf(const Value& v, swf::ColorTransform& cx);
// A member of any value as a number.
double NumberOf(Runtime& rt, const Value& target, const std::string& name);

// Gives an object listeners (addListener, removeListener, broadcastMessage).
void MakeBroadcaster(Runtime& rt, Object* o);

// A property read (and written, with `set`) through built-in functions,
// hidden from for-in.
void Accessor(Runtime& rt, Object* on, const std::string& name, NativeFn get, NativeFn set = nullptr);

// A class constructor on _global with `proto` as its prototype.

FunctionObject* DefineClass(Runtime& rt, const std::string& name, NativeFn call, NativeFn construct, Object* proto);

}  // namespace qb::script
