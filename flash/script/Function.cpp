/*
 * Reports to the collector's marker what each scope, function and super object refers to, after
 * its base object's own references.
 */
#include "flash/script/Function.h"

#include "flash/script/Heap.h"

namespace qb::script {

void Scope::TraceRefs(Marker& m) {
    Object::TraceRefs(m);
    m.Mark(Holder);
    m.Mark(Parent);
}

void FunctionObject::TraceRefs(Marker& m) {
    Object::TraceRefs(m);
    m.Mark(Closure);
}

void SuperObject::TraceRefs(Marker& m) {
    Object::TraceRefs(m);
    m.Mark(This);
    m.Mark(Home);
}

}  // namespace qb::script
