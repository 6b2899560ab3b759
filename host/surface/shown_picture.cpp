#include "surface/shown_picture.h"

#include <algorithm>
#include <cstring>

#include "surface/ink_layer.h"

namespace host {
namespace {

// Whether two rectangles share a pixel, inline: Qt's own test is a call into its library, and
// every area composed is tested against every rectangle the ink layer holds.
bool Overlap(const QRect& a, const QRect& b) {
  return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
         b.top() <= a.bottom() && !a.isEmpty() && !b.isEmpty();
}

qint64 Area(const QRect& rect) {
  return qint64(rect.width()) * rect.height();
}

// Joins two overlapping rectangles wherever composing their union costs no more pixels than
// composing both: the areas a pass clears often overlap the ones it inks next.
void JoinOverlapping(std::vector<QRect>& rects) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < rects.size() && !joined; ++i) {
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        if (!Overlap(rects[i], rects[j])) continue;
        const QRect both = rects[i] | rects[j];
        if (Area(both) > Area(rects[i]) + Area(rects[j])) continue;
        rects[i] = both;
        rects.erase(rects.begin() + std::ptrdiff_t(j));
        joined = true;
        break;
      }
    }
  }
}

}  // namespace

void ShownPicture::Invalidate() {
  up_to_date_ = false;
  stale_.clear();
  all_changed_ = true;
}

void ShownPicture::InkChanged(const QRect& area) {
  if (area.isEmpty()) return;
  changed_ |= area;
  if (!up_to_date_) return;  // everything is composed again anyway
  for (const QRect& stale : stale_) {
    if (stale.contains(area)) return;
  }
  if (stale_.size() == kMaxStale) {
    QRect all = area;
    for (const QRect& stale : stale_) all |= stale;
    stale_.assign(1, all);
    return;
  }
  stale_.push_back(area);
}

const QImage& ShownPicture::Get(const InkLayer& layer, QColor back, const QImage* picture) {
  const QImage& ink = layer.image();
  if (image_.size() != ink.size()) {
    painter_.reset();
    image_ = QImage(ink.size(), QImage::Format_ARGB32_Premultiplied);
    up_to_date_ = false;
  }
  if (image_.isNull()) return image_;
  if (!up_to_date_) {
    back_ = back.rgba();
    picture_ = picture ? *picture : QImage();
    stale_.clear();
    Compose(layer, image_.rect());
    up_to_date_ = true;
    return image_;
  }
  JoinOverlapping(stale_);
  for (const QRect& area : stale_) Compose(layer, area & image_.rect());
  stale_.clear();
  return image_;
}

void ShownPicture::Compose(const InkLayer& layer, const QRect& area) {
  if (area.isEmpty()) return;
  // The painter stays on the image from pass to pass; only a shared image would move its pixels
  // when they are written.
  if (!image_.isDetached()) painter_.reset();
  // The background colour fills the first row and is copied to the others in place, which for
  // small areas costs a fraction of a painter's fill; the picture and the ink are blended over
  // it, the ink only where the layer may hold any (an area a pass cleared often has none left).
  const qsizetype stride = image_.bytesPerLine();
  uchar* const first = image_.bits() + area.top() * stride + area.left() * 4;
  const std::size_t row_bytes = std::size_t(area.width()) * 4;
  if (back_ == 0xFFFFFFFF) {  // white, the default: every byte the same
    for (int y = 0; y < area.height(); ++y) std::memset(first + y * stride, 0xFF, row_bytes);
  } else {
    std::fill_n(reinterpret_cast<QRgb*>(first), area.width(), back_);
    for (int y = 1; y < area.height(); ++y) std::memcpy(first + y * stride, first, row_bytes);
  }
  QRect inked;
  for (const QRect& ink : layer.InkedAreas()) {
    if (Overlap(ink, area)) inked |= ink & area;
  }
  if (picture_.isNull() && inked.isEmpty()) return;
  if (!painter_) painter_.emplace(&image_);
  if (!picture_.isNull()) painter_->drawImage(area.topLeft(), picture_, area);
  if (!inked.isEmpty()) painter_->drawImage(inked.topLeft(), layer.image(), inked);
}

QRect ShownPicture::TakeChanged(QSize size) {
  const QRect changed =
      all_changed_ ? QRect(QPoint(0, 0), size) : changed_ & QRect(QPoint(0, 0), size);
  changed_ = QRect();
  all_changed_ = false;
  return changed;
}

}  // namespace host
