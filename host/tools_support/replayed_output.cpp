#include "tools_support/replayed_output.h"

#include <QBuffer>
#include <QHashFunctions>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "common/library_file.h"
#include "host/errors.h"
#include "surface/surface.h"
#include "tools_support/pdf_date.h"

namespace host {
namespace {

[[noreturn]] void CannotReplay(const std::string& why) {
  throw PlatformError(ErrorNumber::kInvalidPicture, "Cannot replay the drawing: " + why);
}

// The surface's record, which must hold everything painted since the last Cls.
void CheckRecord(const Surface& surface) {
  const DrawingRecord* record = surface.Record();
  if (!record) CannotReplay("the surface kept no record of what it painted");
  if (record->Incomplete()) {
    CannotReplay("more was printed since the last Cls than a record keeps");
  }
}

// The SVG module's maker of generators (svg_generator.cpp), loaded on the first SVG document.
using SvgGeneratorMaker = QPaintDevice* (*)(QIODevice* output, QSize size, QRectF view_box,
                                            int dpi);

// The module is checked before it is mapped, as a control library is: a cut-off file would
// otherwise end the program with SIGBUS inside dlopen. A failure is not kept: the next SVG
// document tries again.
SvgGeneratorMaker LoadSvgGenerator() {
  static const SvgGeneratorMaker maker = [] {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&LoadSvgGenerator), &info) == 0 || !info.dli_fname) {
      CannotReplay("the SVG writer's folder is unknown");
    }
    const std::filesystem::path here = std::filesystem::path(info.dli_fname).parent_path();
    std::string why;
    for (const std::filesystem::path& candidate :
         {here / SCRIVET_SVG_MODULE, here / SCRIVET_LIBDIR_FROM_BINDIR / SCRIVET_SVG_MODULE}) {
      const std::filesystem::path module = candidate.lexically_normal();
      if (!std::filesystem::exists(module)) {
        if (why.empty()) why = module.string() + " does not exist";
        continue;
      }
      if (const auto fault = LibraryFault(module.string())) {
        CannotReplay("the SVG writer " + module.string() +
                     " cannot be loaded: " + fault->toStdString());
      }
      void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
      void* symbol = handle ? dlsym(handle, "ScrivetSvgGenerator") : nullptr;
      if (symbol) return reinterpret_cast<SvgGeneratorMaker>(symbol);
      const char* error = dlerror();
      CannotReplay("the SVG writer " + module.string() + " cannot be loaded: " +
                   (error ? error : "it does not export ScrivetSvgGenerator"));
    }
    CannotReplay("the SVG writer could not be loaded: " + why);
  }();
  return maker;
}

// Replays the drawing on a document writer, each surface pixel `scale` device units and the
// device's origin at `origin` of the picture at that scale; the writer has written the document
// when this returns.
void ReplayOn(QPaintDevice& writer, const Surface& surface, double scale, QPoint origin,
              Ground ground, const char* what) {
  QPainter painter(&writer);
  if (!painter.isActive()) CannotReplay(std::string("the ") + what + " writer did not start");
  painter.translate(-origin);
  painter.scale(scale, scale);
  surface.Replay(painter, ground);
}

// While it lives, Qt's hashes are made with a fixed seed. The PDF writer keeps its fonts in a
// hash and writes them in its order, which a random seed changes from process to process: the
// same page would come out with its fonts in another order.
class FixedHashSeed {
 public:
  FixedHashSeed() : was_random_(QHashSeed::globalSeed() != 0) {
    QHashSeed::setDeterministicGlobalSeed();
  }
  ~FixedHashSeed() {
    if (was_random_) QHashSeed::resetRandomGlobalSeed();
  }
  FixedHashSeed(const FixedHashSeed&) = delete;
  FixedHashSeed& operator=(const FixedHashSeed&) = delete;

 private:
  bool was_random_;
};

// An image of `scale` times the surface's size, transparent, with `paint` done on it by a
// painter that counts in the surface's pixels.
template <typename Paint>
QImage PaintedAt(const Surface& surface, double scale, Paint&& paint) {
  CheckRecord(surface);
  QImage image(ScaledSize(surface, scale), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) CannotReplay("no image of that size can be made");
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(scale, scale);
  paint(painter);
  return image;
}

QRect FramedArea(const Surface& surface, const Framing& framing) {
  return framing.area.isNull() ? QRect(QPoint(0, 0), ScaledSize(surface, framing.scale))
                               : framing.area;
}

// XML allows no C0 control character but tab, line feed and carriage return, and neither U+FFFE
// nor U+FFFF, while the SVG writer copies a run's text and face as they are. Each such character
// becomes U+FFFD (the markup the writer adds holds none), so that a caption holding one still
// makes a document a viewer opens, with a mark where the picture shows the font's box.
QByteArray WithXmlCharactersOnly(const QByteArray& svg) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  QByteArray kept;
  kept.reserve(svg.size());
  for (qsizetype i = 0; i < svg.size(); ++i) {
    const auto byte = static_cast<unsigned char>(svg[i]);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
      kept.append(kReplacement);
    } else if (byte == 0xEF && i + 2 < svg.size() && svg[i + 1] == '\xBF' &&
               (svg[i + 2] == '\xBE' || svg[i + 2] == '\xBF')) {
      kept.append(kReplacement);
      i += 2;
    } else {
      kept.append(svg[i]);
    }
  }
  return kept;
}

}  // namespace

QSize ScaledSize(const Surface& surface, double scale) {
  return QSize(static_cast<int>(std::lround(surface.PixelWidth() * scale)),
               static_cast<int>(std::lround(surface.PixelHeight() * scale)));
}

QImage ReplayedImage(const Surface& surface, double scale, Ground ground) {
  return PaintedAt(surface, scale, [&](QPainter& painter) {
    // A picture scaled by a whole factor keeps its pixels sharp; any other is smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != std::floor(scale));
    surface.Replay(painter, ground);
  });
}

QImage ReplayedInk(const Surface& surface, double scale) {
  return PaintedAt(surface, scale, [&](QPainter& painter) { surface.ReplayRuns(painter); });
}

QByteArray ReplayedSvg(const Surface& surface, const Framing& framing) {
  CheckRecord(surface);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The view box is the framed part in the surface's own pixels: the size alone is scaled.
  const QRect area = FramedArea(surface, framing);
  const QRectF view_box(area.x() / framing.scale, area.y() / framing.scale,
                        area.width() / framing.scale, area.height() / framing.scale);
  const std::unique_ptr<QPaintDevice> svg(
      LoadSvgGenerator()(&buffer, area.size(), view_box, kSurfaceDpi));
  ReplayOn(*svg, surface, 1, QPoint(0, 0), framing.ground, "SVG");
  return WithXmlCharactersOnly(bytes);
}

QByteArray ReplayedPdf(const Surface& surface, const Framing& framing) {
  CheckRecord(surface);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const FixedHashSeed fixed_seed;
  QPdfWriter pdf(&buffer);
  pdf.setCreator(QStringLiteral("Scrivet"));
  // The surface's 96 pixels to the inch: the page is the framed part, scaled, without margins.
  // A page is whole points, which Qt rounds to: a part that is not is given the rest of a point
  // on the right and at the bottom, and never loses a row of what it frames.
  const QRect area = FramedArea(surface, framing);
  pdf.setResolution(kSurfaceDpi);
  const QSizeF points(std::ceil(area.width() * 72.0 / kSurfaceDpi - 1e-9),
                      std::ceil(area.height() * 72.0 / kSurfaceDpi - 1e-9));
  pdf.setPageLayout(
      QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                  QPageLayout::Portrait, QMarginsF()));
  ReplayOn(pdf, surface, framing.scale, area.topLeft(), framing.ground, "PDF");
  return WithSourceDate(bytes);
}

}  // namespace host
