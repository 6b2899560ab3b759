// Where the headless host's results go: the picture in the format named for it or by its file's
// suffix, and any output file or standard output ("-"), written all or nothing.
#pragma once

#include <optional>
#include <string>

#include "host/snapshot.h"
#include "host/user_control.h"

namespace render {

// The format of the picture written to `path`: the one `named` gives, or the one the path's
// suffix names (.png, .jpg/.jpeg, .bmp, .webp, .svg, .pdf, in any case); standard output ("-")
// is PNG unless named. Nothing, with the reason in `why` (to follow "--out 'PATH': "), for a
// suffix no format has, a name without a suffix and without a named format, and a suffix that
// names another format than `named`: no picture is ever written under a name that says another
// format.
std::optional<host::ImageFormat> OutputFormat(const std::string& path,
                                              std::optional<host::ImageFormat> named,
                                              std::string& why);

// The suffixes OutputFormat knows, for messages: ".png, .jpg, .jpeg, .bmp, .webp, ...".
std::string KnownImageSuffixes();

// Why a picture with these options cannot be written in the format (to follow the option's
// name), or nothing when it can.
std::optional<std::string> PictureOptionsProblem(host::ImageFormat format,
                                                 const host::PictureOptions& options);

// Writes the control's picture to path ("-": standard output) in the format with the options.
// Raises PlatformError with the system's reason when it cannot be written, and when it is to
// be trimmed but the control painted nothing.
void WriteImage(const host::UserControl& control, const std::string& path, host::ImageFormat format,
                const host::PictureOptions& options);

}  // namespace render
