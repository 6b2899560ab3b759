// The library's description of its one class, Scrivet: the identifiers, the type information,
// its events and enumeration, and the control's table of properties. The dispatch interface and
// the type library are both made from this description.
#pragma once

#include "host/module.h"

namespace scrivet {

const host::ClassDescription& ScrivetClass();

}  // namespace scrivet
