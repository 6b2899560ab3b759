/*
 * Scans each pixel once, growing four inclusive bounds around those not fully transparent.
 */
#include "common/ink_box.h"

#include <algorithm>

namespace host {

QRect InkBox(const QImage& image) {
  // The bounds start inverted, so the first inked pixel sets all four.
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Both corners are inclusive: a lone pixel at (3, 5) gives a 1 x 1 box.
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace host
