/*
 * Starts the script runtime's builtins. It creates the two root prototypes, then runs each
 * kBuiltins installer in table order and skips entries whose MinVersion is above the movie's
 * version. DefineClass and Accessor are shared helpers that the installers use to publish
 * constructors and getter/setter properties.
 */
#include "flash/script/builtins/Builtins.h"

#include "flash/script/Heap.h"
#include "flash/script/builtins/FilterClasses.h"

namespace qb::script {

namespace {
// Entry is one row of the install table. MinVersion defaults to 0, so entries that leave it out
// install for every movie.
struct Entry {
    const char* Name;
    void (*Install)(Runtime&);
    int MinVersion = 0;  // movies older than this never see it
};
// Object and Function first: every other class's prototype and
// constructor hang off theirs.
constexpr Entry kBuiltins[] = {
    {"Object", InstallObject}, {"Function", InstallFunction}, {"Array", InstallArray},
    {"String", InstallString}, {"Number", InstallNumber},     {"Boolean", InstallBoolean},
    {"Math", InstallMath},     {"Date", InstallDate},         {"globals", InstallGlobals},
    {"MovieClip", InstallMovieClip}, {"Color", InstallColor},
    {"Sound", InstallSound}, {"system", InstallSystem},
    {"XMLNode", InstallXmlNode}, {"XML", InstallXml}, {"LoadVars", InstallLoadVars},
    {"Selection", InstallSelection},
    {"TextField", InstallTextField}, {"TextFormat", InstallTextFormat},
    {"Point", InstallPoint, 8}, {"Rectangle", InstallRectangle, 8}, {"Matrix", InstallMatrix, 8},
    {"ColorTransform", InstallColorTransform, 8}, {"Transform", InstallTransform, 8},
    {"filters", InstallFilters, 8},
};
}  // namespace

void InstallBuiltins(Runtime& rt) {
    // Both root prototypes exist before any installer runs, so InstallObject and the rest can
    // attach to them.
    rt.Protos.Object = rt.Objects().Make<Object>(nullptr);
    rt.Protos.Function = rt.Objects().Make<Object>(rt.Protos.Object);
    for (const Entry& e : kBuiltins)
        if (rt.Version() >= e.MinVersion) e.Install(rt);
}

FunctionObject* DefineClass(Runtime& rt, const std::string& name, NativeFn call, NativeFn construct, Object* proto) {
    FunctionObject* ctor = rt.NewNative(call, construct);
    // The prototype becomes the constructor's prototype, and the constructor becomes a
    // non-enumerable global constant.
    rt.GivePrototype(ctor, proto);
    rt.Constant(rt.Global(), name, Value::Obj(ctor), DontEnum);
    return ctor;
}

void Accessor(Runtime& rt, Object* on, const std::string& name, NativeFn get, NativeFn set) {
    Property& p = on->Props.Insert(name);
    p.Getter = rt.NewNative(get);
    // Without a setter, the accessor has only a getter.
    p.Setter = set ? rt.NewNative(set) : nullptr;
    // The flags are replaced outright with DontEnum.
    p.Flags = DontEnum;
}

}  // namespace qb::script
