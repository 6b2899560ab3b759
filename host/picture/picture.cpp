// LoadPicture: decodes an image file with Qt's image readers into a shared picture.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <string>

#include "host/errors.h"
#include "picture/picture_image.h"

namespace host {
namespace {

// Pictures larger than this are refused before any pixel is decoded: a file may declare any
// size in a few bytes of header, and the surface shows at most a few hundred pixels of it.
constexpr int kMaxSide = 16384;
constexpr int kMaxMegabytes = 256;

QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

[[noreturn]] void Invalid(const QString& path, const QString& reason) {
  throw PlatformError(ErrorNumber::kInvalidPicture,
                      QStringLiteral("Invalid picture: '%1': %2").arg(path, reason).toStdString());
}

bool TooLarge(const QSize& size) {
  if (size.width() > kMaxSide || size.height() > kMaxSide) return true;
  const qint64 bytes = qint64(size.width()) * size.height() * 4;
  return bytes > qint64(kMaxMegabytes) * 1024 * 1024;
}

}  // namespace

int Picture::WidthPixels() const {
  return image_ ? image_->pixels.width() : 0;
}
int Picture::HeightPixels() const {
  return image_ ? image_->pixels.height() : 0;
}

Picture LoadPicture(std::u16string_view path) {
  if (path.empty()) return Picture();
  const QString file = ToQString(path);
  const QFileInfo info(file);
  if (!info.exists()) {
    throw PlatformError(ErrorNumber::kFileNotFound,
                        QStringLiteral("File not found: '%1'").arg(file).toStdString());
  }
  if (info.isDir()) Invalid(file, QStringLiteral("it is a folder"));
  if (info.size() == 0) Invalid(file, QStringLiteral("the file is empty"));

  // The reader's own limit guards every allocation its handlers make, including ones we
  // cannot see in advance (a frame larger than the declared size).
  QImageReader::setAllocationLimit(kMaxMegabytes);
  QImageReader reader(file);
  reader.setDecideFormatFromContent(true);  // a picture's name does not decide what it is
  if (!reader.canRead()) Invalid(file, reader.errorString());
  const QSize declared = reader.size();
  if (declared.isValid() && TooLarge(declared)) {
    Invalid(file, QStringLiteral("%1 x %2 pixels is larger than %3 x %3")
                      .arg(declared.width())
                      .arg(declared.height())
                      .arg(kMaxSide));
  }
  // An animated picture shows its first frame.
  QImage image = reader.read();
  if (image.isNull()) Invalid(file, reader.errorString());
  if (TooLarge(image.size())) Invalid(file, QStringLiteral("the picture is too large"));

  auto decoded = std::make_shared<Picture::Image>();
  decoded->pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (decoded->pixels.isNull()) {
    throw PlatformError(ErrorNumber::kOutOfMemory, "Out of memory decoding a picture");
  }
  return Picture(std::move(decoded));
}

}  // namespace host
