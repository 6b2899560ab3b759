// A surface's recorded drawing replayed into a file's bytes (platform-internal): vector documents
// with real text, and images at any scale, all with the layout the control computed at 96 pixels
// to the inch. Each raises PlatformError when the surface kept no complete record.
#pragma once

#include <QByteArray>
#include <QImage>

namespace host {

class Surface;

// What the surface shows, at `scale` times its pixels.
QImage ReplayedImage(const Surface& surface, double scale);
// An SVG document of `scale` times the surface's size in pixels, its text as text elements.
QByteArray ReplayedSvg(const Surface& surface, double scale);
// A one-page PDF document, `scale` times the surface's size at 96 pixels to the inch, its text
// selectable and searchable, its picture embedded.
QByteArray ReplayedPdf(const Surface& surface, double scale);

}  // namespace host
