// A run described for a document writer of another library than Qt (platform-internal): its
// font by name, and its pieces, each a face's, where the run's picture puts them, emoji drawn
// already. Plain data, so that a writer in a module of its own needs nothing else of the
// platform.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

#include "gdi/font_resolution.h"

namespace host::gdi {

struct DocumentPiece {
  QByteArray text;     // UTF-8
  QByteArray family;   // the face that draws it; empty: the run's own
  bool emoji = false;  // from the colour emoji font
  bool right_to_left = false;
  double left = 0;  // where its cell starts in the run's frame, in pixels
  double advance = 0;
  // The emoji drawn as the run's picture draws them, to be shown in `placed` (the run's frame);
  // null for ordinary glyphs.
  QImage picture;
  QRectF placed;
};

struct DocumentRun {
  QPointF pen;               // pixels: the top-left of the run's cell, before the turn
  double angle_degrees = 0;  // counter-clockwise, about the pen
  QColor colour;
  QByteArray family;  // the run font's face
  double pixel_size = 0;
  int weight = 400;
  bool italic = false;
  int stretch = 100;  // percent
  double ascent = 0;
  std::vector<QRectF> decorations;  // underline and strike-out, in the run's frame
  std::vector<DocumentPiece> pieces;
};

// The run painted by PaintRun, described; its emoji pictures have `picture_scale` image pixels to
// a pixel of the run (fewer for an emoji so large that its picture would pass 4096 x 4096).
DocumentRun DescribeRun(const ResolvedFont& font, QPointF pen, const QString& text,
                        const QColor& colour, double advance, double picture_scale);

}  // namespace host::gdi
