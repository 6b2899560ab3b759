/*
 * Plays a recorded drawing either straight onto a borrowed QPainter or into a list of items, kept
 * in call order for a writer to read later.
 */
#include "surface/replay_canvas.h"

#include "gdi/run_raster.h"

namespace host {

void PainterCanvas::ClipTo(const QRectF& area) {
  painter_.save();
  // This replaces the clip in force rather than narrowing it; the save before it lets Unclip bring
  // the old one back, so the calls must pair.
  painter_.setClipRect(area);
}

void PainterCanvas::Unclip() {
  painter_.restore();
}

void PainterCanvas::Fill(const QRectF& rect, const QColor& colour) {
  painter_.fillRect(rect, colour);
}

void PainterCanvas::DrawImage(const QImage& image) {
  painter_.drawImage(QPointF(0, 0), image);
}

void PainterCanvas::DrawRun(const RecordedRun& run, std::size_t index) {
  if (stand_in_) {
    gdi::PaintRunStandIn(painter_, *run.font, run.pen, stand_in_(index), run.colour, run.advance);
  } else {
    gdi::PaintRun(painter_, *run.font, run.pen, run.text, run.colour, run.advance);
  }
}

void DocumentCanvas::ClipTo(const QRectF& area) {
  // Values follow DocumentItem's field order: kind, rect, colour, image, run.
  items_.push_back({DocumentItem::Kind::kClip, area, {}, {}, {}});
}

void DocumentCanvas::Unclip() {
  items_.push_back({DocumentItem::Kind::kUnclip, {}, {}, {}, {}});
}

void DocumentCanvas::Fill(const QRectF& rect, const QColor& colour) {
  items_.push_back({DocumentItem::Kind::kFill, rect, colour, {}, {}});
}

void DocumentCanvas::DrawImage(const QImage& image) {
  items_.push_back({DocumentItem::Kind::kImage, {}, {}, image, {}});
}

void DocumentCanvas::DrawRun(const RecordedRun& run, std::size_t) {
  items_.push_back(
      {DocumentItem::Kind::kRun,
       {},
       {},
       {},
       gdi::DescribeRun(*run.font, run.pen, run.text, run.colour, run.advance, picture_scale_)});
}

}  // namespace host
