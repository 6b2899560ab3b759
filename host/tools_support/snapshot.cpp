#include "host/snapshot.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

#include "common/ink_box.h"
#include "host/errors.h"
#include "host/file_write.h"
#include "host/qt_embedding.h"
#include "picture/png_writer.h"
#include "surface/control_hosting.h"
#include "surface/device_picture.h"
#include "surface/surface.h"
#include "tools_support/replayed_output.h"

namespace host {
namespace {

[[noreturn]] void CannotEncode(const char* format, const QString& reason) {
  throw PlatformError(
      ErrorNumber::kInvalidPicture,
      "Cannot encode the picture as " + std::string(format) + ": " + reason.toStdString());
}

// The formats other than PNG go through Qt's image writers (and their plug-ins).
struct QtEncoder {
  const char* qt_format;
  int quality;  // -1: the writer's default
};

QtEncoder QtEncoderFor(ImageFormat format) {
  switch (format) {
    case ImageFormat::kJpeg:
      return {"jpeg", 90};
    case ImageFormat::kBmp:
      return {"bmp", -1};
    case ImageFormat::kWebp:
      return {"webp", 100};  // 100 is lossless: captions are sharp text on flat colour
    case ImageFormat::kPng:
    case ImageFormat::kSvg:
    case ImageFormat::kPdf:
      break;
  }
  return {"png", -1};
}

// Each name with the format it gives, the format's usual name first. A new output format is a
// row here and a case in the encoder.
constexpr std::array<std::pair<std::string_view, ImageFormat>, 7> kNames{{
    {"png", ImageFormat::kPng},
    {"jpg", ImageFormat::kJpeg},
    {"jpeg", ImageFormat::kJpeg},
    {"bmp", ImageFormat::kBmp},
    {"webp", ImageFormat::kWebp},
    {"svg", ImageFormat::kSvg},
    {"pdf", ImageFormat::kPdf},
}};

bool SameNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The last part of a path ("a/b.png" gives "b.png").
std::string_view LastPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void CheckScale(double scale) {
  if (!(scale >= kMinScale && scale <= kMaxScale)) {
    throw PlatformError(ErrorNumber::kInvalidProcedureCall,
                        QStringLiteral("A picture's scale is %1 to %2, not %3")
                            .arg(kMinScale)
                            .arg(kMaxScale)
                            .arg(scale)
                            .toStdString());
  }
}

// What the passes inked, at the scale: at the surface's own size the ink a window shows, at any
// other the runs painted afresh, as the picture at that scale paints them.
QRect PaintedArea(const Surface& surface, double scale) {
  return InkBox(scale == 1 ? surface.Ink() : ReplayedInk(surface, scale));
}

// The part of the picture at the scale that the options keep; null for all of it.
QRect KeptArea(const Surface& surface, const PictureOptions& options) {
  if (!options.trim_margin) return QRect();
  const QRect ink = PaintedArea(surface, options.scale);
  if (ink.isEmpty()) {
    throw PlatformError(ErrorNumber::kInvalidProcedureCall,
                        "There is nothing to trim the picture to: the caption painted nothing");
  }
  // A margin wider than the picture reaches its edges all the same, and keeps the sums in range.
  const QRect picture(QPoint(0, 0), ScaledSize(surface, options.scale));
  const int margin =
      std::clamp(*options.trim_margin, 0, std::max(picture.width(), picture.height()));
  return ink.adjusted(-margin, -margin, margin, margin) & picture;
}

// The picture as pixels, for the formats that are pixels and for a host's memory: the surface
// on its ground at the scale, cut to what the options keep.
QImage RasterPicture(const Surface& surface, const PictureOptions& options, QRect kept) {
  const Ground ground = options.transparent ? Ground::kTransparent : Ground::kBackColor;
  // At its own size the surface's picture is what a window shows, pixel for pixel.
  QImage image =
      options.scale == 1 ? surface.Composed(ground) : ReplayedImage(surface, options.scale, ground);
  if (!kept.isNull()) image = image.copy(kept);
  return image;
}

RgbaPicture RgbaOf(const QImage& composed) {
  const QImage image = composed.convertToFormat(QImage::Format_RGBA8888);
  RgbaPicture picture;
  picture.width = image.width();
  picture.height = image.height();
  picture.stride = picture.width * 4;
  picture.bytes.resize(static_cast<std::size_t>(picture.stride) *
                       static_cast<std::size_t>(picture.height));
  // A QImage's rows are 32-bit aligned, which four bytes a pixel always is; copied row by row
  // all the same, so that the promise of no gap holds whatever the image's own stride.
  for (int y = 0; y < picture.height; ++y) {
    std::memcpy(picture.bytes.data() + static_cast<std::size_t>(y) * picture.stride,
                image.constScanLine(y), static_cast<std::size_t>(picture.stride));
  }
  return picture;
}

}  // namespace

std::optional<ImageFormat> ImageFormatNamed(std::string_view name) {
  for (const auto& [known, format] : kNames) {
    if (SameNoCase(name, known)) return format;
  }
  return std::nullopt;
}

bool HasSuffix(std::string_view path) {
  const std::string_view last = LastPart(path);
  const std::size_t dot = last.rfind('.');
  return dot != std::string_view::npos && dot > 0;
}

std::optional<ImageFormat> ImageFormatOfFile(std::string_view path) {
  if (!HasSuffix(path)) return std::nullopt;
  const std::string_view last = LastPart(path);
  return ImageFormatNamed(last.substr(last.rfind('.') + 1));
}

std::string_view ImageFormatName(ImageFormat format) {
  for (const auto& [name, known] : kNames) {
    if (known == format) return name;
  }
  return "png";
}

std::string KnownImageFormats() {
  std::string text;
  for (const auto& [name, format] : kNames) {
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

bool KeepsTransparency(ImageFormat format) {
  return format != ImageFormat::kJpeg && format != ImageFormat::kBmp;
}

// The image Drawing() returns is dropped: the call is made for its effect on the surface.
void UpdateShownPicture(const UserControl& control) {
  SurfaceOf(control).Drawing();
}

// Must agree with the branches in EncodeSurface: PNG at scale 1 gives false, PNG at 2 gives true,
// and SVG gives true at either.
bool NeedsRecordedDrawing(ImageFormat format, double scale) {
  return format == ImageFormat::kSvg || format == ImageFormat::kPdf || scale != 1;
}

void RecordDrawing(UserControl& control) {
  SurfaceOf(control).SetRecording(true);
}

std::string EncodeSurface(const UserControl& control, ImageFormat format, double scale) {
  PictureOptions options;
  options.scale = scale;
  return EncodeSurface(control, format, options);
}

PixelBox PaintedBox(const UserControl& control, double scale) {
  CheckScale(scale);
  const QRect box = PaintedArea(SurfaceOf(control), scale);
  if (box.isEmpty()) return {};
  return {box.x(), box.y(), box.width(), box.height()};
}

std::string EncodeSurface(const UserControl& control, ImageFormat format,
                          const PictureOptions& options) {
  CheckScale(options.scale);
  if (options.transparent && !KeepsTransparency(format)) {
    throw PlatformError(ErrorNumber::kInvalidProcedureCall,
                        "A " + std::string(format == ImageFormat::kJpeg ? "JPEG" : "BMP") +
                            " picture cannot be transparent");
  }
  const Surface& surface = SurfaceOf(control);
  const Ground ground = options.transparent ? Ground::kTransparent : Ground::kBackColor;
  const QRect kept = KeptArea(surface, options);
  if (format == ImageFormat::kSvg) {
    return ReplayedSvg(surface, {options.scale, kept, ground}).toStdString();
  }
  if (format == ImageFormat::kPdf) {
    return ReplayedPdf(surface, {options.scale, kept, ground}).toStdString();
  }
  const QImage image = RasterPicture(surface, options, kept);
  if (format == ImageFormat::kPng) {
    // Our own encoder: a headless host writes one picture a process, and Qt's writer would
    // first load every image plug-in.
    const std::optional<QByteArray> png = EncodePng(image);
    if (!png) CannotEncode("png", QStringLiteral("the encoder failed"));
    return png->toStdString();
  }
  const QtEncoder encoder = QtEncoderFor(format);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, encoder.qt_format);
  if (encoder.quality >= 0) writer.setQuality(encoder.quality);
  if (!writer.write(image)) CannotEncode(encoder.qt_format, writer.errorString());
  return bytes.toStdString();
}

// Only a PlatformError, from either step, becomes false; other exceptions still reach the caller.
bool SaveSurfacePng(const UserControl& control, const std::string& path) {
  try {
    WriteFileAtomically(path, EncodeSurface(control, ImageFormat::kPng));
    return true;
  } catch (const PlatformError&) {
    return false;
  }
}

QImage ShownImage(const UserControl& control, double ratio) {
  if (ratio == 1) return SurfaceOf(control).Composed();
  CheckScale(ratio);
  DevicePicture device;
  QImage image = device.Get(SurfaceOf(control), ratio);
  image.setDevicePixelRatio(ratio);
  return image;
}

RgbaPicture ShownPixels(const UserControl& control, double scale) {
  PictureOptions options;
  options.scale = scale;
  return ShownPixels(control, options);
}

RgbaPicture ShownPixels(const UserControl& control, const PictureOptions& options) {
  CheckScale(options.scale);
  const Surface& surface = SurfaceOf(control);
  return RgbaOf(RasterPicture(surface, options, KeptArea(surface, options)));
}

void KeepPrintedText(UserControl& control) {
  SurfaceOf(control).KeepPrintedText();
}

std::u16string PrintedText(const UserControl& control) {
  return SurfaceOf(control).PrintedText();
}

}  // namespace host
