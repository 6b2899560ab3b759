// The SVG writer, in a module of its own: only a program that writes an SVG document loads Qt SVG,
// whose start-up a headless render of a picture would otherwise pay.
#include <QIODevice>
#include <QPaintDevice>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QSvgGenerator>

#include "host/export.h"

// A generator writing to `output` a document of `size` at `dpi`, its view box `view_box`; the
// caller owns it, and it has written the document once a painter on it has ended.
extern "C" SCRIVET_PLATFORM_EXPORT QPaintDevice* ScrivetSvgGenerator(QIODevice* output, QSize size,
                                                                     QRectF view_box, int dpi) {
  auto* svg = new QSvgGenerator;
  svg->setOutputDevice(output);
  svg->setResolution(dpi);
  svg->setSize(size);
  svg->setViewBox(view_box);
  svg->setTitle(QStringLiteral("Scrivet"));
  return svg;
}
