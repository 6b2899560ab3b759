#include "surface/shown_picture.h"

#include <algorithm>
#include <cstring>

#include "gdi/run_raster.h"
#include "surface/ink_layer.h"
#include "surface/pixel_areas.h"

namespace host {
namespace {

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
        const QRect both = United(rects[i], rects[j]);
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
  changed_ = United(changed_, area);
  if (!up_to_date_) return;  // everything is composed again anyway
  for (const QRect& stale : stale_) {
    if (stale.contains(area)) return;
  }
  if (stale_.size() == kMaxStale) {
    QRect all = area;
    for (const QRect& stale : stale_) all = United(all, stale);
    stale_.assign(1, all);
    return;
  }
  stale_.push_back(area);
}

bool ShownPicture::IsStale(const QRect& area) const {
  return std::any_of(stale_.begin(), stale_.end(),
                     [&](const QRect& stale) { return Overlap(stale, area); });
}

QPainter& ShownPicture::Painter() {
  // The painter stays on the image from pass to pass; only a shared image would move its pixels
  // when they are written.
  if (!image_.isDetached()) painter_.reset();
  if (!painter_) painter_.emplace(&image_);
  return *painter_;
}

void ShownPicture::RunDrawn(const QImage& image, QPoint at, bool meets_ink,
                            const gdi::RunImage* run) {
  const QRect area = Intersected(QRect(at, image.size()), image_.rect());
  if (area.isEmpty()) return;
  if (!up_to_date_ || meets_ink || IsStale(area)) {
    InkChanged(area);
    return;
  }
  // Under the run lies the background colour alone: the run's pixels over it are its own, worked
  // out once, and are copied, which costs a fraction of blending them.
  if (run && picture_.isNull()) {
    CopyRows(gdi::OverBackground(*run, back_), at);
  } else {
    Painter().drawImage(at, image);
  }
  changed_ = United(changed_, area);
}

void ShownPicture::CopyRows(const QImage& image, QPoint at) {
  const QRect area = Intersected(QRect(at, image.size()), image_.rect());
  if (area.isEmpty()) return;
  if (!image_.isDetached()) painter_.reset();
  CopyPixelRows(image_, image, at, area);
}

void ShownPicture::InkCleared(const QRect& area) {
  const QRect clipped = Intersected(area, image_.rect());
  if (clipped.isEmpty()) return;
  if (!up_to_date_ || IsStale(clipped)) {
    InkChanged(clipped);
    return;
  }
  Restore(clipped);
  changed_ = United(changed_, clipped);
}

const QImage& ShownPicture::Get(const InkLayer& layer, QColor back, const QImage* picture) {
  if (image_.size() != layer.Size()) {
    painter_.reset();
    image_ = QImage(layer.Size(), QImage::Format_ARGB32_Premultiplied);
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

void ShownPicture::Restore(const QRect& area) {
  // The background colour fills the rows in place, which for small areas costs a fraction of a
  // painter's fill; the picture is drawn over it.
  const qsizetype stride = image_.bytesPerLine();
  uchar* const first = image_.bits() + area.top() * stride + area.left() * 4;
  const std::size_t row_bytes = std::size_t(area.width()) * 4;
  if (back_ == 0xFFFFFFFF) {  // white, the default: every byte the same
    for (int y = 0; y < area.height(); ++y) std::memset(first + y * stride, 0xFF, row_bytes);
  } else {
    std::fill_n(reinterpret_cast<QRgb*>(first), area.width(), back_);
    for (int y = 1; y < area.height(); ++y) std::memcpy(first + y * stride, first, row_bytes);
  }
  if (!picture_.isNull()) Painter().drawImage(area.topLeft(), picture_, area);
}

void ShownPicture::Compose(const InkLayer& layer, const QRect& area) {
  if (area.isEmpty()) return;
  if (!image_.isDetached()) painter_.reset();
  Restore(area);
  layer.BlendInto(Painter(), area);
}

QRect ShownPicture::TakeChanged(QSize size) {
  const QRect changed =
      all_changed_ ? QRect(QPoint(0, 0), size) : changed_ & QRect(QPoint(0, 0), size);
  changed_ = QRect();
  all_changed_ = false;
  return changed;
}

}  // namespace host
