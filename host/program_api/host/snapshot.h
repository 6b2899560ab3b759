// Pictures of a control as its user sees it, for hosts that have no window.
#pragma once

#include <string>

#include "host/user_control.h"

namespace host {

// The file formats a picture of a surface can be written in.
enum class ImageFormat {
  kPng,
  kJpeg,
  kBmp,
  kWebp,
};

// The control's surface, composed as a window shows it (the picture, the drawing over it and
// the border), encoded in the format. Raises PlatformError when the encoder fails.
std::string EncodeSurface(const UserControl& control, ImageFormat format);

// Writes the picture to a PNG file, whole or not at all (as WriteFileAtomically writes). False
// when it cannot be written.
[[nodiscard]] bool SaveSurfacePng(const UserControl& control, const std::string& path);

}  // namespace host
