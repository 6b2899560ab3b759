#include "host/snapshot.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <cstring>

#include "host/errors.h"
#include "host/file_write.h"
#include "host/qt_embedding.h"
#include "picture/png_writer.h"
#include "surface/control_hosting.h"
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

}  // namespace

void UpdateShownPicture(const UserControl& control) {
  SurfaceOf(control).Drawing();
}

bool NeedsRecordedDrawing(ImageFormat format, double scale) {
  return format == ImageFormat::kSvg || format == ImageFormat::kPdf || scale != 1;
}

void RecordDrawing(UserControl& control) {
  SurfaceOf(control).SetRecording(true);
}

std::string EncodeSurface(const UserControl& control, ImageFormat format, double scale) {
  if (!(scale >= kMinScale && scale <= kMaxScale)) {
    throw PlatformError(ErrorNumber::kInvalidProcedureCall,
                        QStringLiteral("A picture's scale is %1 to %2, not %3")
                            .arg(kMinScale)
                            .arg(kMaxScale)
                            .arg(scale)
                            .toStdString());
  }
  const Surface& surface = SurfaceOf(control);
  if (format == ImageFormat::kSvg) return ReplayedSvg(surface, scale).toStdString();
  if (format == ImageFormat::kPdf) return ReplayedPdf(surface, scale).toStdString();
  // At its own size the surface's picture is what a window shows, pixel for pixel.
  const QImage image = scale == 1 ? surface.Composed() : ReplayedImage(surface, scale);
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

bool SaveSurfacePng(const UserControl& control, const std::string& path) {
  try {
    WriteFileAtomically(path, EncodeSurface(control, ImageFormat::kPng));
    return true;
  } catch (const PlatformError&) {
    return false;
  }
}

QImage ShownImage(const UserControl& control) {
  return SurfaceOf(control).Composed();
}

RgbaPicture ShownPixels(const UserControl& control) {
  const QImage image = SurfaceOf(control).Composed().convertToFormat(QImage::Format_RGBA8888);
  RgbaPicture picture;
  picture.width = image.width();
  picture.height = image.height();
  picture.stride = static_cast<int>(image.bytesPerLine());
  picture.bytes.resize(static_cast<std::size_t>(image.sizeInBytes()));
  if (!picture.bytes.empty())
    std::memcpy(picture.bytes.data(), image.constBits(), picture.bytes.size());
  return picture;
}

void KeepPrintedText(UserControl& control) {
  SurfaceOf(control).KeepPrintedText();
}

std::u16string PrintedText(const UserControl& control) {
  return SurfaceOf(control).PrintedText();
}

}  // namespace host
