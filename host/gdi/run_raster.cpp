#include "gdi/run_raster.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gdi/face_fallback.h"
#include "gdi/run_layout.h"

#include "common/ink_box.h"

namespace host::gdi {
namespace {

// Runs whose image would be larger than this are painted directly.
constexpr qint64 kMaxRunImagePixels = 512 * 512;

// Cuts the transparent margin off a run image: a turned run's bounding box is mostly empty,
// and every pixel of the image is blended on each pass.
void TrimToInk(RunImage& run) {
  const QImage& image = run.image;
  const QRect ink = InkBox(image);
  if (ink.isNull()) {
    run.image = QImage();
    return;
  }
  if (ink == image.rect()) return;
  run.image = image.copy(ink);
  run.offset += ink.topLeft();
}

// Where the text's glyphs put ink in the run's own frame (the cell's top-left at the origin), as
// their outlines reach: stacked marks rise above the ascent and signs below a letter sink below
// the descent, beyond the box the font's metrics give a line of text. The text is laid out as
// it is painted, fallback faces included.
QRectF GlyphInk(const ResolvedFont& font, const QString& text) {
  QRectF ink;
  for (const QGlyphRun& run :
       RunLayout(font, text, FaceSegments(font.font.family(), text)).GlyphRuns()) {
    const QRawFont raw = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
      ink |= raw.boundingRect(glyphs[i]).translated(positions[i]);
    }
  }
  return ink;
}

}  // namespace

namespace {

// Paints the run's text by `draw_text` in its frame (the cell's top-left at the origin, the font
// set, the pen the colour), then its decorations.
template <typename DrawText>
void PaintInRunFrame(QPainter& painter, const ResolvedFont& font, QPointF pen, const QColor& colour,
                     double advance, DrawText draw_text) {
  painter.save();
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.translate(pen);
  if (font.angle_degrees != 0) painter.rotate(-font.angle_degrees);
  painter.setFont(font.font);
  painter.setPen(colour);
  draw_text();
  // The decorations follow the rotated baseline: they are drawn in the run's own frame.
  if (font.underline) {
    painter.fillRect(QRectF(0, font.ascent + font.underline_top, advance, font.underline_width),
                     colour);
  }
  if (font.strike_out) {
    painter.fillRect(QRectF(0, font.ascent - font.strike_out_top, advance, font.strike_out_width),
                     colour);
  }
  painter.restore();
}

}  // namespace

void PaintRun(QPainter& painter, const ResolvedFont& font, QPointF pen, const QString& text,
              const QColor& colour, double advance) {
  PaintInRunFrame(painter, font, pen, colour, advance, [&] {
    const std::vector<FaceSegment> segments = FaceSegments(font.font.family(), text);
    if (segments.empty()) {
      painter.drawText(QPointF(0, font.ascent), text);
    } else {
      RunLayout(font, text, segments).Draw(painter);
    }
  });
}

void PaintRunStandIn(QPainter& painter, const ResolvedFont& font, QPointF pen,
                     const QString& stand_in, const QColor& colour, double advance) {
  PaintInRunFrame(painter, font, pen, colour, advance, [&] {
    // One face, so one text item: the font's own when it has the stand-in's characters (as
    // nearly every face has letters and digits), otherwise the font without fallback, which
    // costs another face's loading.
    const QRawFont raw = QRawFont::fromFont(font.font);
    const bool has_all = std::all_of(stand_in.cbegin(), stand_in.cend(),
                                     [&](QChar c) { return raw.supportsCharacter(c); });
    if (!has_all) {
      QFont alone = font.font;
      alone.setStyleStrategy(QFont::StyleStrategy(alone.styleStrategy() | QFont::NoFontMerging));
      painter.setFont(alone);
    }
    painter.drawText(QPointF(0, font.ascent), stand_in);
  });
}

const QImage& OverBackground(const RunImage& run, QRgb background) {
  if (run.over_background.isNull() || run.background != background) {
    QImage over(run.image.size(), QImage::Format_ARGB32_Premultiplied);
    over.fill(background);
    QPainter(&over).drawImage(0, 0, run.image);
    run.over_background = std::move(over);
    run.background = background;
  }
  return run.over_background;
}

PenPhase PhaseOf(double pen_x, double pen_y) {
  const double floor_x = std::floor(pen_x);
  const double floor_y = std::floor(pen_y);
  // The fractions are never negative: adding a half and truncating rounds them.
  PenPhase phase{QPoint(static_cast<int>(floor_x), static_cast<int>(floor_y)),
                 static_cast<int>((pen_x - floor_x) * kPhases + 0.5),
                 static_cast<int>((pen_y - floor_y) * kPhases + 0.5)};
  if (phase.x == kPhases) phase.x = 0, phase.base.rx() += 1;
  if (phase.y == kPhases) phase.y = 0, phase.base.ry() += 1;
  return phase;
}

bool CanReach(const ResolvedFont& font, double pen_x, double pen_y, double advance,
              const QRectF& area) {
  // The extent's corners turned about the pen with the font's own cosine and sine: a transform
  // would work them out again for every run.
  const double h = font.height;
  const double c = font.cos_angle;
  const double s = font.sin_angle;
  double left = pen_x, right = pen_x, top = pen_y, bottom = pen_y;
  for (const double x : {-h, advance + h}) {
    for (const double y : {-h, 2 * h}) {
      const double turned_x = pen_x + x * c + y * s;
      const double turned_y = pen_y - x * s + y * c;
      left = std::min(left, turned_x);
      right = std::max(right, turned_x);
      top = std::min(top, turned_y);
      bottom = std::max(bottom, turned_y);
    }
  }
  return left < area.right() && right > area.left() && top < area.bottom() && bottom > area.top();
}

std::optional<RunImage> RasteriseRun(const ResolvedFont& font, const QString& text, QRgb colour,
                                     int phase_x, int phase_y, double advance, double scale) {
  // The run's extent in its own frame (its glyphs' ink and its cell, decorations included),
  // turned about the pen and moved by the phase, gives the image's pixel bounds.
  const QRectF local =
      GlyphInk(font, text).united(QRectF(0, 0, advance, font.height)).adjusted(-2, -2, 2, 2);
  const double px = double(phase_x) / kPhases;
  const double py = double(phase_y) / kPhases;
  const QRectF turned =
      QTransform().translate(px, py).scale(scale, scale).rotate(-font.angle_degrees).mapRect(local);
  const int left = static_cast<int>(std::floor(turned.left()));
  const int top = static_cast<int>(std::floor(turned.top()));
  const int width = static_cast<int>(std::ceil(turned.right())) - left;
  const int height = static_cast<int>(std::ceil(turned.bottom())) - top;
  // At a larger scale the same runs stay cached: the bound grows with the pixels.
  if (double(width) * height > double(kMaxRunImagePixels) * std::max(1.0, scale * scale)) {
    return std::nullopt;
  }

  static std::uint64_t serials = 0;
  RunImage run;
  run.serial = ++serials;
  run.advance = advance;
  run.image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
  run.image.fill(Qt::transparent);
  run.offset = QPoint(left, top);
  {
    QPainter painter(&run.image);
    if (scale == 1) {
      PaintRun(painter, font, QPointF(px - left, py - top), text, QColor::fromRgb(colour), advance);
    } else {
      painter.translate(px - left, py - top);
      painter.scale(scale, scale);
      PaintRun(painter, font, QPointF(0, 0), text, QColor::fromRgb(colour), advance);
    }
  }
  TrimToInk(run);
  return run;
}

}  // namespace host::gdi
