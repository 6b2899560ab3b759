// What a control shows its user, for hosts: its picture as a file or in memory, and the text
// it printed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/export.h"
#include "host/user_control.h"

namespace host {

// The file formats a picture of a surface can be written in. SVG and PDF are vector documents
// that replay what the control drew, with real text and the picture embedded.
enum class ImageFormat {
  kPng,
  kJpeg,
  kBmp,
  kWebp,
  kSvg,
  kPdf,
};

// Brings the picture a window would show of the control up to date, as a window does before it
// paints: what a write costs its user is counted to here.
SCRIVET_PLATFORM_EXPORT void UpdateShownPicture(const UserControl& control);

// The scales a picture can be written at: the surface's pixels times the scale, the layout the
// same (text and picture drawn afresh at that size, not the pixels enlarged).
inline constexpr double kMinScale = 0.25;
inline constexpr double kMaxScale = 8;

// Whether a picture in the format at the scale replays the control's drawing, and so needs its
// record (RecordDrawing) from before the control paints.
SCRIVET_PLATFORM_EXPORT bool NeedsRecordedDrawing(ImageFormat format, double scale);

// Makes the control's surface keep a record of what each pass paints (since its last Cls), for
// the pictures that replay it. Call it before the control paints: right after placing it.
SCRIVET_PLATFORM_EXPORT void RecordDrawing(UserControl& control);

// The control's surface, composed as a window shows it (the picture, the drawing over it and
// the border), encoded in the format at the scale. Raises PlatformError when the encoder fails,
// for a scale outside kMinScale to kMaxScale, and when the picture needs a record the surface
// did not keep.
SCRIVET_PLATFORM_EXPORT std::string EncodeSurface(const UserControl& control, ImageFormat format,
                                                  double scale = 1);

// Writes the picture to a PNG file, whole or not at all (as WriteFileAtomically writes). False
// when it cannot be written.
[[nodiscard]] SCRIVET_PLATFORM_EXPORT bool SaveSurfacePng(const UserControl& control,
                                                          const std::string& path);

// A picture as 8-bit red, green, blue and alpha, row after row from the top, each row `stride`
// bytes from the one before.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<std::uint8_t> bytes;
};

// The control's surface composed as SaveSurfacePng writes it (the control's 320 x 240 pixels),
// in memory.
SCRIVET_PLATFORM_EXPORT RgbaPicture ShownPixels(const UserControl& control);

// From this call on the surface keeps the text the control prints on it, so that a host can
// tell a reader of the screen what it shows.
SCRIVET_PLATFORM_EXPORT void KeepPrintedText(UserControl& control);
// The text printed since the surface was last cleared, in the order printed: the runs of a
// caption without its tags, with the line breaks as printed. Empty unless kept.
SCRIVET_PLATFORM_EXPORT std::u16string PrintedText(const UserControl& control);

}  // namespace host
