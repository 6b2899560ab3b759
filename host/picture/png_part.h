// Decoding the top-left part of a PNG row by row with libspng (platform-internal): Qt's PNG
// reader can only decode a picture whole, and a few kilobytes of PNG can hold hundreds of
// megabytes of pixels.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace host {

struct PngPart {
  enum class Outcome {
    kDecoded,     // image holds the part
    kNotHandled,  // an interlaced or 16-bit PNG, which the caller decodes whole
    kFailed,      // the file is damaged or cut off: error says how
  };
  Outcome outcome = Outcome::kNotHandled;
  QImage image;  // Format_RGBA8888, at most part
  QString error;
};

// Decodes every row of the PNG in data, so that a damaged or cut-off file is still refused, and
// keeps only the top-left part of it.
PngPart DecodePngPart(const QByteArray& data, const QSize& part);

}  // namespace host
