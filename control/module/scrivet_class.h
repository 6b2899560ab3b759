// The library's description of its one class, Scrivet: the identifiers, the type information
// and the table of its properties. The dispatch interface and the type library are both made
// from this description.
#pragma once

#include <array>

#include "host/module.h"

namespace scrivet {

// The nine properties of the default interface, in its order.
extern const std::array<host::MemberDescription, 9> kProperties;

const host::ClassDescription& ScrivetClass();

}  // namespace scrivet
