#include "surface/ink_layer.h"

#include <algorithm>
#include <cstring>

#include "gdi/run_raster.h"
#include "surface/shown_picture.h"

namespace host {

InkLayer::InkLayer(QSize size) : ink_(size, QImage::Format_ARGB32_Premultiplied) {
  ink_.fill(Qt::transparent);
}

InkLayer::~InkLayer() {
  EndPainter();
}

QPainter& InkLayer::Painter() {
  if (!painter_) {
    painter_.emplace(&ink_);
    // Run images are blended at whole pixels, so no smooth image transform is wanted; with it,
    // Qt 6.4 blends a tall image (a turned line of text) through its thread pool, and waking
    // the pool costs a hundred microseconds a pass.
    painter_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  }
  return *painter_;
}

void InkLayer::EndPainter() {
  painter_.reset();
}

void InkLayer::Clear() {
  if (inked_.empty()) return;
  // Transparent is all bits zero in the premultiplied format: the rows are zeroed in place,
  // which for a few small rectangles is many times cheaper than a painter's fill. The painter
  // keeps drawing into the same pixels; only a shared image would move them on write.
  if (!ink_.isDetached()) EndPainter();
  uchar* const bits = ink_.bits();
  const qsizetype stride = ink_.bytesPerLine();
  for (const QRect& area : inked_) {
    if (shown_) shown_->InkCleared(area);
    uchar* row = bits + area.top() * stride + area.left() * 4;
    const std::size_t bytes = std::size_t(area.width()) * 4;
    for (int rows = area.height(); rows > 0; --rows, row += stride) std::memset(row, 0, bytes);
  }
  inked_.clear();
}

void InkLayer::MarkInked(QRect area) {
  area &= ink_.rect();
  if (area.isEmpty()) return;
  for (const QRect& inked : inked_) {
    if (inked.contains(area)) return;  // the same run painted again at the same place
  }
  if (inked_.size() == kMaxInkedRects) {
    for (const QRect& inked : inked_) area |= inked;
    inked_.clear();
  }
  inked_.push_back(area);
}

void InkLayer::DrawRunImage(const gdi::RunImage& run, QPoint origin) {
  if (run.image.isNull()) return;  // a run without ink: blanks
  const QRect area(origin + run.offset, run.image.size());
  if (!area.intersects(ink_.rect())) return;
  // Over pixels without ink (transparent, all bits zero) blending gives the run's own pixels:
  // Qt then copies its rows, which costs a fraction of blending them.
  const bool onto_clear = std::none_of(inked_.begin(), inked_.end(),
                                       [&](const QRect& inked) { return inked.intersects(area); });
  QPainter& painter = Painter();
  painter.setCompositionMode(onto_clear ? QPainter::CompositionMode_Source
                                        : QPainter::CompositionMode_SourceOver);
  painter.drawImage(area.topLeft(), run.image);
  if (shown_) shown_->RunDrawn(run.image, area.topLeft(), onto_clear);
  MarkInked(area);
}

void InkLayer::PaintRun(const gdi::ResolvedFont& font, QPointF pen, const QString& text,
                        const QColor& colour, double advance) {
  QPainter& painter = Painter();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  gdi::PaintRun(painter, font, pen, text, colour, advance);
  // A run painted directly is rare (caches off, very long or very large runs), and its ink may
  // reach past any extent worked out here: the next Clear clears everything.
  if (shown_) shown_->InkChanged(ink_.rect());
  MarkInked(ink_.rect());
}

void InkLayer::Resize(QSize size) {
  if (size == ink_.size()) return;
  EndPainter();
  if (shown_) shown_->Invalidate();
  QImage resized(size, QImage::Format_ARGB32_Premultiplied);
  if (!resized.isNull()) {
    resized.fill(Qt::transparent);
    if (!ink_.isNull()) {
      QPainter painter(&resized);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.drawImage(0, 0, ink_);
    }
  }
  ink_ = std::move(resized);
  for (QRect& inked : inked_) inked &= ink_.rect();
  std::erase_if(inked_, [](const QRect& inked) { return inked.isEmpty(); });
}

}  // namespace host
