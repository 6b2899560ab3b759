// A surface's recorded drawing replayed into a file's bytes (platform-internal): vector documents
// with real text, and images at any scale, all with the layout the control computed at 96 pixels
// to the inch. Each raises PlatformError when the surface kept no complete record.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>

#include "surface/surface.h"

namespace host {

// Which part of a picture at a scale a document shows, and on what ground.
struct Framing {
  double scale = 1;
  QRect area;  // in the pixels of the picture at the scale; null: all of it
  Ground ground = Ground::kBackColor;
};

// The size of a picture of the surface at `scale` times its pixels.
QSize ScaledSize(const Surface& surface, double scale);
// What the surface shows, at `scale` times its pixels.
QImage ReplayedImage(const Surface& surface, double scale, Ground ground = Ground::kBackColor);
// The recorded runs alone at `scale` times the surface's pixels, over nothing: where they ink.
QImage ReplayedInk(const Surface& surface, double scale);
// An SVG document of the framed part, its size in the pixels of the picture at the scale, its
// text as text elements. On a transparent ground it has no background rectangle.
QByteArray ReplayedSvg(const Surface& surface, const Framing& framing);
// A one-page PDF document of the framed part at 96 pixels of the picture to the inch, its text
// selectable and searchable, its picture embedded; on a transparent ground without a background
// fill. Its date is SOURCE_DATE_EPOCH's, or none (WithSourceDate).
QByteArray ReplayedPdf(const Surface& surface, const Framing& framing);

}  // namespace host
