// Where the headless host's results go: the picture in the format its file's suffix names,
// and any output file or standard output ("-"), written all or nothing.
#pragma once

#include <optional>
#include <string>

#include "host/snapshot.h"
#include "host/user_control.h"

namespace render {

// The format for an output path by its suffix (case-insensitive): .png, .jpg/.jpeg, .bmp,
// .webp, .svg, .pdf; "-" (standard output) is PNG. Nothing for any other suffix, which is a usage
// error: no picture is ever written under a name that says another format.
std::optional<host::ImageFormat> ImageFormatFor(const std::string& path);

// The suffixes ImageFormatFor knows, for messages: ".png, .jpg, .jpeg, .bmp, .webp, ...".
std::string KnownImageSuffixes();

// Writes the control's picture to path ("-": standard output) in the format its suffix names,
// at the scale. Raises PlatformError with the system's reason when it cannot be written.
void WriteImage(const host::UserControl& control, const std::string& path, double scale = 1);

}  // namespace render
