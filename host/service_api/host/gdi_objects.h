// What programs may ask about the graphics objects that controls make.
#pragma once

#include <cstddef>

#include "host/export.h"

namespace host {

// How many font objects are alive: made and not yet deleted. A pass that leaks its run font
// shows here.
SCRIVET_PLATFORM_EXPORT std::size_t LiveFontCount();

}  // namespace host
