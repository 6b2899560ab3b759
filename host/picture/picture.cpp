// LoadPicture: decodes an image file with Qt's image readers into a shared picture.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/qt_text.h"
#include "common/small_file.h"
#include "host/errors.h"
#include "picture/picture_image.h"
#include "picture/png_part.h"

namespace host {
namespace {

// Pictures larger than this are refused before any pixel is decoded: a file may declare any
// size in a few bytes of header, and the surface shows at most a few hundred pixels of it.
constexpr int kMaxSide = 16384;
constexpr int kMaxMegabytes = 256;

[[noreturn]] void Invalid(const QString& path, const QString& reason) {
  // A U+0000 in the name is shown, as it would end the message wherever it is read as C text.
  const QString shown = QString(path).replace(QChar(u'\0'), QLatin1String("\\0"));
  throw PlatformError(ErrorNumber::kInvalidPicture,
                      QStringLiteral("Invalid picture: '%1': %2").arg(shown, reason).toStdString());
}

bool TooLarge(const QSize& size) {
  if (size.width() > kMaxSide || size.height() > kMaxSide) return true;
  const qint64 bytes = qint64(size.width()) * size.height() * 4;
  return bytes > qint64(kMaxMegabytes) * 1024 * 1024;
}

// Which of the two bounds a size too large passes: a side within the largest one can still
// need more pixels than the memory bound allows.
QString TooLargeReason(const QSize& size) {
  const QString pixels = QStringLiteral("%1 x %2 pixels").arg(size.width()).arg(size.height());
  if (size.width() > kMaxSide || size.height() > kMaxSide) {
    return pixels + QStringLiteral(" is larger than %1 x %1").arg(kMaxSide);
  }
  return pixels + QStringLiteral(" would take more than %1 MB").arg(kMaxMegabytes);
}

std::uint32_t Le32(const QByteArray& data, qsizetype at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | std::uint8_t(data[at + i]);
  return value;
}
std::int32_t LeSigned32(const QByteArray& data, qsizetype at) {
  return static_cast<std::int32_t>(Le32(data, at));
}
std::uint16_t Be16(const QByteArray& data, qsizetype at) {
  return std::uint16_t(std::uint8_t(data[at]) << 8 | std::uint8_t(data[at + 1]));
}

// Qt's readers of these three formats decode what a cut-off file holds and fill the rest, so
// a truncated file would load as a half-grey picture. These checks walk just enough of each
// format's structure to see whether the file ends before the first image's data does.

// A bitmap's header gives the offset and size of the pixel rows.
bool BitmapEndsEarly(const QByteArray& data) {
  if (data.size() < 54) return true;
  const qint64 offset = Le32(data, 10);
  const std::uint32_t header = Le32(data, 14);
  if (header < 40) return data.size() < offset;  // old headers: trust the reader
  const qint64 width = LeSigned32(data, 18);
  const qint64 height = LeSigned32(data, 22);
  const int bits = std::uint8_t(data[28]) | std::uint8_t(data[29]) << 8;
  const std::uint32_t compression = Le32(data, 30);
  qint64 image_size = Le32(data, 34);
  constexpr std::uint32_t kRgb = 0, kBitFields = 3;
  // Dimensions this large are refused by the size check, and would overflow the sum below.
  constexpr qint64 kLargestSide = qint64(1) << 20;
  if (std::abs(width) > kLargestSide || std::abs(height) > kLargestSide || bits > 64) return false;
  if (compression == kRgb || compression == kBitFields) {
    const qint64 stride = ((std::abs(width) * bits + 31) / 32) * 4;
    image_size = stride * std::abs(height);
  }
  return data.size() < offset + image_size;
}

// A GIF's first image ends with an empty data sub-block.
bool GifEndsEarly(const QByteArray& data) {
  const auto size = data.size();
  qsizetype at = 13;
  if (size < at) return true;
  const auto flags = std::uint8_t(data[10]);
  if (flags & 0x80) at += 3 * (qsizetype(1) << ((flags & 7) + 1));
  auto skip_sub_blocks = [&]() {
    while (at < size) {
      const auto length = std::uint8_t(data[at++]);
      if (length == 0) return true;
      at += length;
    }
    return false;
  };
  while (at < size) {
    const auto introducer = std::uint8_t(data[at++]);
    if (introducer == 0x21) {  // an extension: label, then sub-blocks
      ++at;
      if (!skip_sub_blocks()) return true;
    } else if (introducer == 0x2C) {  // the first image: descriptor, colours, LZW data
      if (at + 9 > size) return true;
      const auto image_flags = std::uint8_t(data[at + 8]);
      at += 9;
      if (image_flags & 0x80) at += 3 * (qsizetype(1) << ((image_flags & 7) + 1));
      ++at;  // LZW minimum code size
      return !skip_sub_blocks();
    } else {
      return true;  // the trailer or garbage before any image
    }
  }
  return true;
}

// What a walk over a JPEG's segments finds: whether the file ends before its end-of-image
// marker (segments before and between scans carry their lengths, so a thumbnail's own marker
// inside an APP1 segment is skipped), where its frame header is, and how many scans it has.
struct JpegSegments {
  bool ends_early = true;
  qsizetype frame = -1;
  int scans = 0;
};

JpegSegments WalkJpeg(const QByteArray& data) {
  JpegSegments found;
  const auto size = data.size();
  qsizetype at = 2;
  while (at + 1 < size) {
    if (std::uint8_t(data[at]) != 0xFF) {
      ++at;  // entropy-coded data of a scan
      continue;
    }
    const auto marker = std::uint8_t(data[at + 1]);
    if (marker == 0xD9) {
      found.ends_early = false;
      return found;
    }
    if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7)) {
      ++at;  // a stuffed byte, fill or a restart marker inside a scan
      continue;
    }
    if (at + 3 >= size) return found;
    // SOF0 to SOF15 but for the Huffman, arithmetic-coding and restart-interval tables.
    const bool frame =
        (marker & 0xF0) == 0xC0 && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && found.frame < 0) found.frame = at;
    if (marker == 0xDA) ++found.scans;
    at += 2 + Be16(data, at + 2);
  }
  return found;
}

// A JPEG decoded in more than one scan (progressive, or its components in separate scans) is
// decoded through a buffer of every block's coefficients for the whole picture, two bytes
// each, however little of it is shown: 6 bytes a pixel when no colour is subsampled. Zero for
// a single scan, which is decoded as it is read.
qint64 JpegWholePictureBytes(const QByteArray& data, const JpegSegments& jpeg) {
  const qsizetype at = jpeg.frame;
  if (at < 0 || at + 10 > data.size()) return 0;
  const auto marker = std::uint8_t(data[at + 1]);
  const bool progressive = (marker & 0x03) == 0x02;  // SOF2, SOF6, SOF10, SOF14
  if (!progressive && jpeg.scans <= 1) return 0;
  const qint64 height = Be16(data, at + 5), width = Be16(data, at + 7);
  const int count = std::uint8_t(data[at + 9]);
  if (at + 10 + 3 * count > data.size()) return 0;
  int most_across = 1, most_down = 1;
  for (int i = 0; i < count; ++i) {
    const auto sampling = std::uint8_t(data[at + 11 + 3 * i]);
    most_across = std::max(most_across, sampling >> 4);
    most_down = std::max(most_down, sampling & 0x0F);
  }
  qint64 bytes = 0;
  for (int i = 0; i < count; ++i) {
    const auto sampling = std::uint8_t(data[at + 11 + 3 * i]);
    const qint64 across = (width * (sampling >> 4) + 8 * most_across - 1) / (8 * most_across);
    const qint64 down = (height * (sampling & 0x0F) + 8 * most_down - 1) / (8 * most_down);
    bytes += across * down * 64 * 2;
  }
  return bytes;
}

bool EndsEarly(const QByteArray& data, const QByteArray& format) {
  if (format == "bmp") return BitmapEndsEarly(data);
  if (format == "gif") return GifEndsEarly(data);
  return false;  // a JPEG is walked on its own; the other readers report a cut-off file themselves
}

}  // namespace

int Picture::WidthPixels() const {
  return image_ ? image_->size.width() : 0;
}
int Picture::HeightPixels() const {
  return image_ ? image_->size.height() : 0;
}

Picture LoadPicture(std::u16string_view path) {
  if (path.empty()) return Picture();
  const QString file = ToQString(path);
  SmallFile read = ReadSmallFile(file, qint64(kMaxMegabytes) * 1024 * 1024);
  switch (read.outcome) {
    case SmallFile::Outcome::kRead:
      break;
    case SmallFile::Outcome::kMissing:
      RaiseFileNotFound(file);
    case SmallFile::Outcome::kBadName:
    case SmallFile::Outcome::kFolder:
    case SmallFile::Outcome::kNotRegular:
      Invalid(file, read.error);
    case SmallFile::Outcome::kTooLarge:
      Invalid(file, QStringLiteral("the file is larger than %1 MB").arg(kMaxMegabytes));
    case SmallFile::Outcome::kUnreadable:
      throw PlatformError(
          ErrorNumber::kPermissionDenied,
          QStringLiteral("Permission denied: '%1': %2").arg(file, read.error).toStdString());
  }
  if (read.bytes.isEmpty()) Invalid(file, QStringLiteral("the file is empty"));
  QByteArray data = std::move(read.bytes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);

  // The reader's own limit guards every allocation its handlers make, including ones we
  // cannot see in advance (a frame larger than the declared size).
  QImageReader::setAllocationLimit(kMaxMegabytes);
  QImageReader reader(&buffer);  // decided by content: a picture's name does not say what it is
  if (!reader.canRead()) Invalid(file, reader.errorString());
  const QByteArray format = reader.format();
  const QSize declared = reader.size();
  if (declared.isValid() && TooLarge(declared)) Invalid(file, TooLargeReason(declared));
  const QString cut_off = QStringLiteral("the file is cut off");
  if (EndsEarly(data, format)) Invalid(file, cut_off);
  if (format == "jpeg" || format == "jpg") {
    const JpegSegments jpeg = WalkJpeg(data);
    if (jpeg.ends_early) Invalid(file, cut_off);
    if (JpegWholePictureBytes(data, jpeg) > qint64(kMaxMegabytes) * 1024 * 1024) {
      Invalid(file, QStringLiteral("%1 x %2 pixels in several scans would take more than %3 MB "
                                   "to decode")
                        .arg(declared.width())
                        .arg(declared.height())
                        .arg(kMaxMegabytes));
    }
  }
  // Only the shown part is kept, and decoded only as far as it must be: a PNG row by row, a
  // JPEG no further than the part (Qt's reader decodes to its clip), any other whole with the
  // part copied out, so one full-size image is the most that is ever alive.
  // A declared size without pixels (0 x 4) is no size to trust: the decoded image decides.
  const bool known = declared.isValid() && !declared.isEmpty();
  const QRect shown(QPoint(0, 0),
                    known ? declared.boundedTo(kShownPictureSize) : kShownPictureSize);
  QImage image;
  if (format == "png") {
    PngPart png = DecodePngPart(data, shown.size());
    if (png.outcome == PngPart::Outcome::kFailed) Invalid(file, png.error);
    image = std::move(png.image);
  }
  if (image.isNull()) {
    if (known) reader.setClipRect(shown);
    // An animated picture shows its first frame.
    image = reader.read();
    if (image.isNull()) Invalid(file, reader.errorString());
  }
  const QSize size = known ? declared : image.size();
  if (TooLarge(size)) Invalid(file, TooLargeReason(size));
  if (!known) image = image.copy(shown.intersected(image.rect()));

  auto decoded = std::make_shared<Picture::Image>();
  decoded->size = size;
  decoded->pixels = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (decoded->pixels.isNull()) {
    throw PlatformError(ErrorNumber::kOutOfMemory, "Out of memory decoding a picture");
  }
  return Picture(std::move(decoded));
}

}  // namespace host
