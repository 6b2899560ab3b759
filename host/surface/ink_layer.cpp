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
  ClearLeftovers();  // nothing drew over them since the pass before: that pass is gone too
  for (const InkedArea& inked : inked_) {
    if (inked.run != 0) {
      leftovers_.push_back(inked);
    } else {
      ClearArea(inked.area);
    }
  }
  inked_.clear();
}

void InkLayer::ClearLeftovers() {
  for (const InkedArea& leftover : leftovers_) ClearArea(leftover.area);
  leftovers_.clear();
}

void InkLayer::ClearArea(const QRect& area) {
  // Transparent is all bits zero in the premultiplied format: the rows are zeroed in place,
  // which for a few small rectangles is many times cheaper than a painter's fill. The painter
  // keeps drawing into the same pixels; only a shared image would move them on write.
  if (!ink_.isDetached()) EndPainter();
  if (shown_) shown_->InkCleared(area);
  const qsizetype stride = ink_.bytesPerLine();
  uchar* row = ink_.bits() + area.top() * stride + area.left() * 4;
  const std::size_t bytes = std::size_t(area.width()) * 4;
  for (int rows = area.height(); rows > 0; --rows, row += stride) std::memset(row, 0, bytes);
}

bool InkLayer::KeepLeftover(const QRect& area, std::uint64_t run) {
  const auto same = std::find_if(leftovers_.begin(), leftovers_.end(), [&](const InkedArea& left) {
    return left.run == run && left.area == area;
  });
  if (same == leftovers_.end()) return false;
  leftovers_.erase(same);
  return true;
}

void InkLayer::ClearLeftoversMeeting(const QRect& area) {
  std::erase_if(leftovers_, [&](const InkedArea& leftover) {
    if (!leftover.area.intersects(area)) return false;
    ClearArea(leftover.area);
    return true;
  });
}

QRect InkLayer::InkWithin(const QRect& area) const {
  QRect within;
  for (const auto* areas : {&inked_, &leftovers_}) {
    for (const InkedArea& inked : *areas) {
      if (inked.area.intersects(area)) within |= inked.area & area;
    }
  }
  return within;
}

void InkLayer::MarkInked(QRect area, std::uint64_t run) {
  area &= ink_.rect();
  if (area.isEmpty()) return;
  bool alone = true;
  bool contained = false;
  for (InkedArea& inked : inked_) {
    if (!inked.area.intersects(area)) continue;
    // Blended over, even by the same run again: the pixels there are no one image's any more.
    inked.run = 0;
    alone = false;
    contained = contained || inked.area.contains(area);
  }
  if (contained) return;
  if (inked_.size() == kMaxInkedRects) {
    for (const InkedArea& inked : inked_) area |= inked.area;
    inked_.clear();
    alone = false;
  }
  inked_.push_back({area, alone ? run : 0});
}

void InkLayer::DrawRunImage(const gdi::RunImage& run, QPoint origin) {
  if (run.image.isNull()) return;  // a run without ink: blanks
  const QRect area = QRect(origin + run.offset, run.image.size()) & ink_.rect();
  if (area.isEmpty()) return;
  // The last pass drew this very image here, and nothing has touched it since.
  if (KeepLeftover(area, run.serial)) {
    MarkInked(area, run.serial);
    return;
  }
  ClearLeftoversMeeting(area);
  // Over pixels without ink (transparent, all bits zero) blending gives the run's own pixels:
  // Qt then copies its rows, which costs a fraction of blending them.
  const bool onto_clear = std::none_of(inked_.begin(), inked_.end(), [&](const InkedArea& inked) {
    return inked.area.intersects(area);
  });
  const QPoint at = origin + run.offset;
  QPainter& painter = Painter();
  painter.setCompositionMode(onto_clear ? QPainter::CompositionMode_Source
                                        : QPainter::CompositionMode_SourceOver);
  painter.drawImage(at, run.image);
  if (shown_) shown_->RunDrawn(run.image, at, onto_clear);
  MarkInked(area, run.serial);
}

void InkLayer::PaintRun(const gdi::ResolvedFont& font, QPointF pen, const QString& text,
                        const QColor& colour, double advance) {
  ClearLeftovers();  // the run's ink may reach anywhere
  QPainter& painter = Painter();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  gdi::PaintRun(painter, font, pen, text, colour, advance);
  // A run painted directly is rare (caches off, very long or very large runs), and its ink may
  // reach past any extent worked out here: the next Clear clears everything.
  if (shown_) shown_->InkChanged(ink_.rect());
  MarkInked(ink_.rect(), 0);
}

void InkLayer::Resize(QSize size) {
  if (size == ink_.size()) return;
  ClearLeftovers();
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
  for (InkedArea& inked : inked_) inked.area &= ink_.rect();
  std::erase_if(inked_, [](const InkedArea& inked) { return inked.area.isEmpty(); });
}

}  // namespace host
