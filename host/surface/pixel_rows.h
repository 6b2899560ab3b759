// Copying and clearing rectangles of 32-bit images row by row (platform-internal): for the small
// rectangles a pass touches, many times cheaper than a painter's call.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstring>

namespace host {

// Copies the part within `area` of `from`, whose top-left lies at `at` in `to`; `area` lies
// within both images so placed. Both are in the same 32-bit format.
inline void CopyPixelRows(QImage& to, const QImage& from, QPoint at, const QRect& area) {
  const qsizetype to_stride = to.bytesPerLine();
  const qsizetype from_stride = from.bytesPerLine();
  uchar* target = to.bits() + area.top() * to_stride + area.left() * 4;
  const uchar* source =
      from.constBits() + (area.top() - at.y()) * from_stride + (area.left() - at.x()) * 4;
  const std::size_t bytes = std::size_t(area.width()) * 4;
  for (int rows = area.height(); rows > 0; --rows) {
    std::memcpy(target, source, bytes);
    target += to_stride;
    source += from_stride;
  }
}

// Makes the area all bits zero: transparent, in the premultiplied formats.
inline void ZeroPixelRows(QImage& image, const QRect& area) {
  const qsizetype stride = image.bytesPerLine();
  uchar* row = image.bits() + area.top() * stride + area.left() * 4;
  const std::size_t bytes = std::size_t(area.width()) * 4;
  for (int rows = area.height(); rows > 0; --rows, row += stride) std::memset(row, 0, bytes);
}

}  // namespace host
