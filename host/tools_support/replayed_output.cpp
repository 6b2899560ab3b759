#include "tools_support/replayed_output.h"

#include <QBuffer>
#include <QPainter>
#include <QStringList>

#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/library_file.h"
#include "host/errors.h"
#include "surface/replay_canvas.h"
#include "surface/surface.h"
#include "tools_support/pdf_date.h"

namespace host {
namespace {

// Image pixels to the inch of the pictures of emoji in a PDF document.
constexpr double kEmojiPictureDpi = 300;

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

// A document writer's module: its symbol, found beside the file that holds the platform (the
// core library, or from a test's bin folder the library folder). The module is checked before
// it is mapped, as a control library is: a cut-off file would otherwise end the program with
// SIGBUS inside dlopen.
void* WriterSymbol(const std::string& writer, const char* relative_path, const char* symbol) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&WriterSymbol), &info) == 0 || !info.dli_fname) {
    CannotReplay("the " + writer + "'s folder is unknown");
  }
  const std::filesystem::path here = std::filesystem::path(info.dli_fname).parent_path();
  std::string why;
  for (const std::filesystem::path& candidate :
       {here / relative_path, here / SCRIVET_LIBDIR_FROM_BINDIR / relative_path}) {
    const std::filesystem::path module = candidate.lexically_normal();
    if (!std::filesystem::exists(module)) {
      if (why.empty()) why = module.string() + " does not exist";
      continue;
    }
    if (const auto fault = LibraryFault(module.string())) {
      CannotReplay("the " + writer + " " + module.string() +
                   " cannot be loaded: " + fault->toStdString());
    }
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* found = handle ? dlsym(handle, symbol) : nullptr;
    if (found) return found;
    const char* error = dlerror();
    CannotReplay("the " + writer + " " + module.string() + " cannot be loaded: " +
                 (error ? error : std::string("it does not export ") + symbol));
  }
  CannotReplay("the " + writer + " could not be loaded: " + why);
}

// The SVG module's maker of generators (svg_generator.cpp), loaded on the first SVG document. A
// failure is not kept: the next SVG document tries again.
using SvgGeneratorMaker = QPaintDevice* (*)(QIODevice* output, QSize size, QRectF view_box,
                                            int dpi);

SvgGeneratorMaker LoadSvgGenerator() {
  static const auto maker = reinterpret_cast<SvgGeneratorMaker>(
      WriterSymbol("SVG writer", SCRIVET_SVG_MODULE, "ScrivetSvgGenerator"));
  return maker;
}

// The PDF module's writer (pdf_writer.cpp), loaded on the first PDF document, as the SVG one.
using PdfWriter = bool (*)(const std::vector<DocumentItem>* items, double width, double height,
                           double origin_x, double origin_y, double points, QByteArray* out,
                           std::string* why);

PdfWriter LoadPdfWriter() {
  static const auto writer = reinterpret_cast<PdfWriter>(
      WriterSymbol("PDF writer", SCRIVET_PDF_MODULE, "ScrivetWritePdf"));
  return writer;
}

// Qt's SVG writer writes a text element for each text item, and a run whose characters come
// from several faces is an item a face: each run is replayed as a stand-in, one item of its own
// face, which the document then carries the run's text in place of. A stand-in is "qQ", the
// run's number and "Qq": letters and digits, which the run's face has, so that drawing it loads
// no other face. No text of the caption reaches the document but through a stand-in.
constexpr char kStandInOpen[] = "qQ";
constexpr char kStandInClose[] = "Qq";

QString StandIn(std::size_t run) {
  return QLatin1String(kStandInOpen) + QString::number(run) + QLatin1String(kStandInClose);
}

// The run number a stand-in's digits give; nothing for any other text.
std::optional<std::size_t> StandInRun(QByteArrayView digits) {
  if (digits.isEmpty() || digits.size() > 9) return std::nullopt;
  std::size_t run = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    run = run * 10 + std::size_t(digit - '0');
  }
  return run;
}

// The value of a CSS font-family list naming the families, each quoted.
QByteArray FontFamilyList(const QStringList& families) {
  QStringList quoted;
  for (QString family : families) {
    family.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    quoted << u'\'' + family + u'\'';
  }
  return quoted.join(QStringLiteral(", ")).toHtmlEscaped().toUtf8();
}

// The SVG document with each stand-in's text element holding its run's text instead, and, where
// other faces draw some of the run, naming them after the run's own in its font-family.
QByteArray WithRunTexts(const QByteArray& svg, const std::vector<RecordedRun>& runs) {
  // A stand-in is the whole of its text element.
  static const QByteArray open = QByteArray(">") + kStandInOpen;
  static const QByteArray close = QByteArray(kStandInClose) + "</text>";
  static const QByteArray family_attribute = " font-family=\"";
  QByteArray written;
  written.reserve(svg.size());
  qsizetype from = 0;
  for (qsizetype at = svg.indexOf(open); at >= 0; at = svg.indexOf(open, from)) {
    const qsizetype end = svg.indexOf(close, at);
    if (end < 0) break;
    const qsizetype past = end + close.size();
    const auto run =
        StandInRun(QByteArrayView(svg).sliced(at + open.size(), end - at - open.size()));
    if (!run || *run >= runs.size()) {
      written.append(svg.mid(from, past - from));
      from = past;
      continue;
    }
    QByteArray before = svg.mid(from, at + 1 - from);  // to the start tag's end
    const QStringList families = RunFamilies(runs[*run]);
    const qsizetype tag = before.lastIndexOf("<text ");
    const qsizetype family = tag < 0 ? -1 : before.indexOf(family_attribute, tag);
    const qsizetype family_end =
        family < 0 ? -1 : before.indexOf('"', family + family_attribute.size());
    if (families.size() > 1 && family_end >= 0) {
      const qsizetype value = family + family_attribute.size();
      before.replace(value, family_end - value, FontFamilyList(families));
    }
    written.append(before);
    written.append(runs[*run].text.toHtmlEscaped().toUtf8());
    written.append("</text>");
    from = past;
  }
  written.append(svg.mid(from));
  return written;
}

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
  {
    QPainter painter(svg.get());
    if (!painter.isActive()) CannotReplay("the SVG writer did not start");
    PainterCanvas canvas(painter, StandIn);
    surface.Replay(canvas, framing.ground);
  }
  return WithXmlCharactersOnly(WithRunTexts(bytes, surface.Record()->Runs()));
}

QByteArray ReplayedPdf(const Surface& surface, const Framing& framing) {
  CheckRecord(surface);
  const PdfWriter writer = LoadPdfWriter();
  // The surface's 96 pixels to the inch: the page is the framed part, scaled, without margins,
  // in whole points: a part that is not is given the rest of a point on the right and at the
  // bottom, and never loses a row of what it frames. Emoji are pictures of kEmojiPictureDpi.
  const QRect area = FramedArea(surface, framing);
  const double to_points = 72.0 / kSurfaceDpi;
  DocumentCanvas canvas(framing.scale * kEmojiPictureDpi / kSurfaceDpi);
  surface.Replay(canvas, framing.ground);
  QByteArray bytes;
  std::string why;
  if (!writer(&canvas.Items(), std::ceil(area.width() * to_points - 1e-9),
              std::ceil(area.height() * to_points - 1e-9), area.x() * to_points,
              area.y() * to_points, framing.scale * to_points, &bytes, &why)) {
    CannotReplay("the PDF writer failed: " + why);
  }
  return WithSourceDate(bytes);
}

}  // namespace host
