// Pictures of a control as its user sees it, for hosts that have no window.
#pragma once

#include <string>

#include "host/user_control.h"

namespace host {

// Writes the control's surface, composed as a window shows it (the picture, the drawing over
// it and the border), to a PNG file. False when the file cannot be written.
[[nodiscard]] bool SaveSurfacePng(const UserControl& control, const std::string& path);

}  // namespace host
