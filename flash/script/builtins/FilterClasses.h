#pragma once
#include "flash/script/Runtime.h"
#include "flash/swf/Filter.h"

namespace qb::script {

// flash.filters: the classes scripts make filters with, one row of a table
// each (FilterClasses.cpp), and the way between their objects and what the
// renderer draws.
void InstallFilters(Runtime& rt);
// A new object of the filter's class holding `f`.
Value FilterValue(Runtime& rt, const swf::Filter& f);
// What a filter object holds, sizes kept to what the player takes; false
// for anything that is not an object of a filter class.
bool FilterOf(Runtime& rt, const Value& v, swf::Filter& f);

}  // namespace qb::script
