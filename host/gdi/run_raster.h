// Rasterising a run (platform-internal): text in a resolved font with its decorations, turned by
// the font's angle, painted into a painter or into a small image of its own.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>

#include "gdi/font_resolution.h"

namespace host::gdi {

// Paints text with its decorations, the cell's top-left at `pen` (pixels), rotated about the
// pen by the font's angle. `advance` is Advance(font, text).
void PaintRun(QPainter& painter, const ResolvedFont& font, QPointF pen, const QString& text,
              const QColor& colour, double advance);

// Paints the run's decorations as PaintRun does, and in place of its text the stand-in, one text
// item in one face: a document writer that writes a text element for each text item
// (one a face) gets one for the run, and carries the run's own text in the stand-in's place.
void PaintRunStandIn(QPainter& painter, const ResolvedFont& font, QPointF pen,
                     const QString& stand_in, const QColor& colour, double advance);

// A run rendered into its own small image, drawn with its top-left at floor(pen) + offset.
struct RunImage {
  QImage image;  // premultiplied, trimmed to its ink; null when the run has no ink
  QPoint offset;
  double advance = 0;  // Advance(font, text): a cached run needs no second lookup to move the pen
  // Which rendering this is, never reused: a surface that finds the same serial at the same place
  // as before knows the pixels there are already the run's.
  std::uint64_t serial = 0;
  // The image blended once over an opaque background colour, made by the surface that shows it:
  // over that background and no other ink, copying its rows gives the pixels blending would.
  // The run cache counts its bytes with the run's.
  mutable QImage over_background;
  mutable QRgb background = 0;
};

// The run's image blended once over the opaque background colour (premultiplied), made when the
// colour is new to the run: over that background and no other ink, copying its rows gives the
// pixels blending would.
const QImage& OverBackground(const RunImage& run, QRgb background);

// Sub-pixel phases of the pen per pixel on each axis: run images are rendered for the pen's
// position rounded to one of these, so a cached run lands within 1/(2*kPhases) pixel of the pen.
inline constexpr int kPhases = 4;

// The pixel a pen (pixels) lies in and its sub-pixel phase within it on each axis.
struct PenPhase {
  QPoint base;
  int x;
  int y;
};
PenPhase PhaseOf(double pen_x, double pen_y);

// Whether a run can show on `area`: a generous extent of the run in its own frame, turned about
// the pen (pixels), meets it. Nothing of a run outside that extent can be visible.
bool CanReach(const ResolvedFont& font, double pen_x, double pen_y, double advance,
              const QRectF& area);

// The run rendered for a pen whose fractional pixel position is the phase, `scale` device pixels
// to each of the font's pixels (the phase and the image in device pixels); nothing when its image
// would be too large to keep (the caller paints it directly).
std::optional<RunImage> RasteriseRun(const ResolvedFont& font, const QString& text, QRgb colour,
                                     int phase_x, int phase_y, double advance, double scale = 1);

}  // namespace host::gdi
