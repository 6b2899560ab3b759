// Rectangles of a surface's 32-bit images (platform-internal): whether two meet, and copying and
// clearing them row by row, which for the small rectangles a pass touches is many times cheaper
// than a painter's call.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstring>

namespace host {

// Whether two rectangles share a pixel, inline: Qt's own test is a call into its library, and a
// pass tests every image it draws against the others. These three are always inlined: the
// optimiser kept them as calls, each dearer than the few comparisons it makes.
[[gnu::always_inline]] inline bool Overlap(const QRect& a, const QRect& b) {
  return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
         b.top() <= a.bottom() && !a.isEmpty() && !b.isEmpty();
}

// The pixels two rectangles share, and the least rectangle holding both, inline for the same
// reason; an empty rectangle adds nothing to a union.
[[gnu::always_inline]] inline QRect Intersected(const QRect& a, const QRect& b) {
  if (!Overlap(a, b)) return QRect();
  return QRect(QPoint(std::max(a.left(), b.left()), std::max(a.top(), b.top())),
               QPoint(std::min(a.right(), b.right()), std::min(a.bottom(), b.bottom())));
}
[[gnu::always_inline]] inline QRect United(const QRect& a, const QRect& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return QRect(QPoint(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
               QPoint(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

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
