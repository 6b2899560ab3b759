// What programs may ask about the graphics objects that controls make.
#pragma once

#include <cstddef>

namespace host {

// How many font objects are alive: made and not yet deleted. A pass that leaks its run font
// shows here.
std::size_t LiveFontCount();

}  // namespace host
