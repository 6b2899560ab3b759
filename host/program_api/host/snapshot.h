// What a control shows its user, for hosts: its picture as a file or in memory, and the text
// it printed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// The format a name gives: "png", "jpg" or "jpeg", "bmp", "webp", "svg", "pdf", in any case;
// nothing for any other name.
SCRIVET_PLATFORM_EXPORT std::optional<ImageFormat> ImageFormatNamed(std::string_view name);
// The format a file name's suffix names (".png" and so on, in any case); nothing for any other
// suffix and for a name without one.
SCRIVET_PLATFORM_EXPORT std::optional<ImageFormat> ImageFormatOfFile(std::string_view path);
// Whether the last part of the path has a suffix: a "." after its first character.
SCRIVET_PLATFORM_EXPORT bool HasSuffix(std::string_view path);
// The format's usual name: "png", "jpg", "bmp", "webp", "svg", "pdf".
SCRIVET_PLATFORM_EXPORT std::string_view ImageFormatName(ImageFormat format);
// The names ImageFormatNamed knows, for messages: "png, jpg, jpeg, bmp, webp, svg, pdf".
SCRIVET_PLATFORM_EXPORT std::string KnownImageFormats();
// Whether a picture in the format can be transparent: PNG, WebP, SVG and PDF; a JPEG or BMP
// picture is opaque.
SCRIVET_PLATFORM_EXPORT bool KeepsTransparency(ImageFormat format);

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

// How a picture of a surface is made besides its format.
struct PictureOptions {
  // Its size: the surface's pixels times the scale (kMinScale to kMaxScale).
  double scale = 1;
  // When set, the picture is cut to the box of everything the control's passes painted since
  // its last Cls (PaintedBox at the scale), with this many of its pixels more on each side,
  // within the picture: an SVG's view box and a PDF's page are cut the same way.
  std::optional<int> trim_margin;
  // The background colour left out and the ink's anti-aliasing kept as alpha: laid over a
  // colour, the picture is the one on that BackColor. The picture and the border stay as they
  // are. Only for the formats that KeepsTransparency.
  bool transparent = false;
};

// A box of pixels: its top-left corner and its size; empty when either side is 0.
struct PixelBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// The box, in the pixels of the picture at the scale, of everything the control's passes
// painted since its last Cls (runs and their decorations, within the surface); empty when they
// painted nothing there. At a scale other than 1 the surface must keep a record of its drawing
// (RecordDrawing). Raises PlatformError as EncodeSurface does.
SCRIVET_PLATFORM_EXPORT PixelBox PaintedBox(const UserControl& control, double scale = 1);

// The picture as EncodeSurface makes it, with the options. Raises PlatformError besides when the
// picture is to be trimmed but the passes painted nothing, and when it is to be transparent in a
// format that cannot be.
SCRIVET_PLATFORM_EXPORT std::string EncodeSurface(const UserControl& control, ImageFormat format,
                                                  const PictureOptions& options);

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

// The control's surface composed as EncodeSurface writes it at the scale (at 1, the control's
// 320 x 240 pixels as SaveSurfacePng writes them), in memory. Raises PlatformError as
// EncodeSurface does for a scale outside kMinScale to kMaxScale or without the surface's record.
SCRIVET_PLATFORM_EXPORT RgbaPicture ShownPixels(const UserControl& control, double scale = 1);
// The picture EncodeSurface would encode with the options (at their scale, trimmed, on a
// transparent ground), as pixels: straight, not premultiplied, alpha. Rows follow one another
// without a gap: `stride` is four bytes a pixel. Raises PlatformError as EncodeSurface does.
SCRIVET_PLATFORM_EXPORT RgbaPicture ShownPixels(const UserControl& control,
                                                const PictureOptions& options);

// From this call on the surface keeps the text the control prints on it, so that a host can
// tell a reader of the screen what it shows.
SCRIVET_PLATFORM_EXPORT void KeepPrintedText(UserControl& control);
// The text printed since the surface was last cleared, in the order printed: the runs of a
// caption without its tags, with the line breaks as printed. Empty unless kept.
SCRIVET_PLATFORM_EXPORT std::u16string PrintedText(const UserControl& control);

}  // namespace host
