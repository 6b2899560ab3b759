#include "surface/ink_layer.h"

#include <algorithm>
#include <optional>

#include "gdi/run_raster.h"
#include "surface/pixel_areas.h"
#include "surface/shown_picture.h"

namespace host {
namespace {

// Past either bound a pass's images are folded into one: the list stays short to compose from,
// and it holds no more memory than an image of the surface.
constexpr std::size_t kMaxPlaced = 32;
constexpr qsizetype kMaxPlacedBytes = 8 << 20;

// Draws the part within `area` of an image whose top-left lies at `at`: a whole image takes
// Qt's shorter way, which for a small run costs a fraction of the one with a source rectangle.
void DrawPart(QPainter& painter, const QImage& image, QPoint at, const QRect& area) {
  if (area == QRect(at, image.size())) {
    painter.drawImage(at, image);
  } else {
    painter.drawImage(area.topLeft(), image, area.translated(-at));
  }
}

}  // namespace

void InkLayer::Clear() {
  ClearLeftovers();  // nothing drew over them since the pass before: that pass is gone too
  // This pass's list becomes the leftovers, the lists trading places rather than their images
  // moving one by one; what other ink met leaves it and is cleared, runs printed over each other
  // once where one's area holds another's.
  std::swap(leftovers_, placed_);
  cleared_.clear();
  std::erase_if(leftovers_, [&](const Placed& placed) {
    if (placed.run != 0) return false;
    if (std::none_of(cleared_.begin(), cleared_.end(),
                     [&](const QRect& area) { return area.contains(placed.area); })) {
      cleared_.push_back(placed.area);
      ClearArea(placed.area);
    }
    return true;
  });
  placed_bytes_ = 0;
  placed_bounds_ = QRect();
  alone_ = 0;
}

void InkLayer::ClearLeftovers() {
  for (const Placed& leftover : leftovers_) ClearArea(leftover.area);
  leftovers_.clear();
}

void InkLayer::ClearArea(const QRect& area) {
  if (shown_) shown_->InkCleared(area);
}

bool InkLayer::KeepLeftover(const QRect& area, std::uint64_t run) {
  const auto same = std::find_if(leftovers_.begin(), leftovers_.end(), [&](const Placed& left) {
    return left.run == run && left.area == area;
  });
  if (same == leftovers_.end()) return false;
  Count(placed_.emplace_back(std::move(*same)));
  leftovers_.erase(same);
  return true;
}

void InkLayer::ClearLeftoversMeeting(const QRect& area) {
  std::erase_if(leftovers_, [&](const Placed& leftover) {
    if (!Overlap(leftover.area, area)) return false;
    ClearArea(leftover.area);
    return true;
  });
}

void InkLayer::Place(const gdi::RunImage& run, QPoint at, const QRect& area) {
  ClearLeftoversMeeting(area);
  bool meets_ink = false;
  if (Overlap(placed_bounds_, area)) {
    for (Placed& earlier : placed_) {
      if (!Overlap(earlier.area, area)) continue;
      meets_ink = true;
      // Blended over, even by the same run again: the pixels there are no one image's any more.
      if (earlier.run != 0) earlier.run = 0, --alone_;
      if (alone_ == 0) break;  // nothing left to learn from the rest
    }
  }
  if (shown_) shown_->RunDrawn(run.image, at, meets_ink, &run);
  // Made in its place in the list: an image moved into it would cost calls into Qt, to make the
  // new one and to destroy the one moved from.
  Count(placed_.emplace_back(run.image, at, area, meets_ink ? 0 : run.serial, meets_ink));
  FoldIfLarge();
}

void InkLayer::Count(const Placed& placed) {
  placed_bytes_ += placed.image.sizeInBytes();
  placed_bounds_ = United(placed_bounds_, placed.area);
  if (placed.run != 0) ++alone_;
}

void InkLayer::FoldIfLarge() {
  if (placed_.size() < kMaxPlaced && placed_bytes_ < kMaxPlacedBytes) return;
  Fold();
}

void InkLayer::FoldIfLong() {
  // Blended onto the background one by one, the images after a fold would cost more than
  // folding them too and blending the folded image once.
  if (placed_.size() > 1 && placed_.front().image.isNull()) Fold();
}

void InkLayer::Fold() {
  // The folded image starts clear where the list holds none of it.
  const bool holds_folded = !placed_.empty() && placed_.front().image.isNull();
  if (folded_.size() != size_) {
    folded_ = QImage(size_, QImage::Format_ARGB32_Premultiplied);
    if (folded_.isNull()) return;  // no memory for it: the list stays as it is
    folded_.fill(Qt::transparent);
    folded_area_ = QRect();
  } else if (!holds_folded && !folded_area_.isEmpty()) {
    ZeroPixelRows(folded_, folded_area_);
    folded_area_ = QRect();
  }
  {
    std::optional<QPainter> painter;
    for (const Placed& placed : placed_) {
      if (placed.image.isNull()) continue;  // the folded image itself
      if (placed.over_ink) {
        if (!painter) painter.emplace(&folded_);
        DrawPart(*painter, placed.image, placed.at, placed.area);
      } else {
        // Over no earlier ink the folded image is clear there: blending would give the run's
        // own pixels.
        CopyPixelRows(folded_, placed.image, placed.at, placed.area);
      }
      folded_area_ = United(folded_area_, placed.area);
    }
  }
  placed_.clear();
  placed_.push_back(Placed{QImage(), QPoint(0, 0), folded_area_, 0});
  placed_bytes_ = 0;
  placed_bounds_ = folded_area_;
  alone_ = 0;
}

void InkLayer::BlendInto(QPainter& painter, const QRect& area) const {
  // The leftovers were drawn before this pass's images and meet none of them.
  for (const auto* list : {&leftovers_, &placed_}) {
    for (const Placed& placed : *list) {
      const QRect part = Intersected(placed.area, area);
      if (part.isEmpty()) continue;
      DrawPart(painter, ImageOf(placed), placed.at, part);
    }
  }
}

void InkLayer::DrawRunImage(const gdi::RunImage& run, QPoint origin) {
  if (run.image.isNull()) return;  // a run without ink: blanks
  const QPoint at = origin + run.offset;
  const QRect area = Intersected(QRect(at, run.image.size()), Rect());
  if (area.isEmpty()) return;
  // The last pass drew this very image here, and nothing has touched it since.
  if (KeepLeftover(area, run.serial)) return;
  Place(run, at, area);
}

void InkLayer::PaintRun(const gdi::ResolvedFont& font, QPointF pen, const QString& text,
                        const QColor& colour, double advance) {
  if (IsNull()) return;
  // A run painted directly is rare (caches off, very long or very large runs), and its ink may
  // reach past any extent worked out here: it is painted into the folded image, over all the
  // pass drew before it, and the whole surface is composed again.
  ClearLeftovers();
  Fold();
  if (folded_.isNull()) return;  // no memory for the folded image
  {
    QPainter painter(&folded_);
    gdi::PaintRun(painter, font, pen, text, colour, advance);
  }
  folded_area_ = Rect();
  placed_.front().area = Rect();
  placed_bounds_ = Rect();
  if (shown_) shown_->InkChanged(Rect());
}

void InkLayer::Resize(QSize size) {
  if (size == size_) return;
  ClearLeftovers();
  if (shown_) shown_->Invalidate();
  size_ = size;
  for (Placed& placed : placed_) placed.area &= Rect();
  std::erase_if(placed_, [](const Placed& placed) { return placed.area.isEmpty(); });
  placed_bounds_ &= Rect();
  if (!folded_.isNull() && folded_.size() != size_) {
    // The folded ink keeps its top-left in an image of the new size.
    QImage resized(size_, QImage::Format_ARGB32_Premultiplied);
    if (!resized.isNull()) {
      resized.fill(Qt::transparent);
      QPainter painter(&resized);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.drawImage(0, 0, folded_);
    }
    folded_ = std::move(resized);
    folded_area_ &= Rect();
  }
}

}  // namespace host
