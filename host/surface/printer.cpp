#include "surface/printer.h"

#include <algorithm>
#include <cmath>

#include "common/qt_text.h"
#include "common/units.h"
#include "gdi/run_cache.h"
#include "gdi/text_advance.h"
#include "host/runtime.h"
#include "surface/drawing_record.h"
#include "surface/ink_layer.h"

namespace host {
namespace {

// Calls `line` for every line of the text and `line_break` between two lines. A line ends at
// CR LF, and also at a lone CR or a lone LF: each of the three is one line break.
template <typename Line, typename Break>
void ForEachLine(const QString& text, Line line, Break line_break) {
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != u'\r' && c != u'\n') continue;
    line(QStringView(text).mid(start, i - start).toString());
    line_break();
    if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    start = i + 1;
  }
  line(start == 0 ? text : QStringView(text).mid(start).toString());
}

bool PenOnSurface(const InkLayer& ink, double pen_x, double pen_y) {
  return pen_x >= 0 && pen_y >= 0 && pen_x < ink.Width() && pen_y < ink.Height();
}

}  // namespace

Pen Printer::Print(InkLayer& ink, const gdi::LazyFont& font, std::u16string_view text, QRgb colour,
                   Pen pen) {
  ForEachLine(
      BorrowQString(text),
      [&](const QString& line) {
        const double advance = PrintLine(ink, font, line, colour, double(pen.x) / kTwipsPerPixel,
                                         double(pen.y) / kTwipsPerPixel);
        pen.x += PixelsToTwips(advance);
      },
      [&] {
        pen.x = 0;
        pen.y += PixelsToTwips(font.Resolved().height);
      });
  return pen;
}

float Printer::TextWidth(const gdi::LazyFont& font, std::u16string_view text) const {
  if (text.empty()) return 0;  // the render pass measures an empty run at every turned tag
  if (font.id() == last_line_font_ && SameText(text, last_line_)) {
    return PixelsToTwips(last_line_advance_);
  }
  double widest = 0;
  ForEachLine(
      BorrowQString(text),
      [&](const QString& line) { widest = std::max(widest, gdi::Advance(font, line)); }, [] {});
  return PixelsToTwips(widest);
}

float Printer::TextHeight(const gdi::LazyFont& font, std::u16string_view text) const {
  int lines = 0;
  ForEachLine(
      BorrowQString(text), [&](const QString&) { ++lines; }, [] {});
  return PixelsToTwips(font.Resolved().height * lines);
}

double Printer::PrintLine(InkLayer& ink, const gdi::LazyFont& font, const QString& text,
                          QRgb colour, double pen_x, double pen_y) {
  if (text.isEmpty()) return 0;
  if (text.size() <= gdi::kPieceLength) {
    const double advance = PrintShortLine(ink, font, text, colour, pen_x, pen_y);
    if (record_)
      record_->AddRun(font, text, QColor::fromRgb(colour), QPointF(pen_x, pen_y), advance);
    last_line_font_ = font.id();
    // Resized and copied into: assign() takes the string's general replace path, about 50
    // instructions more a line.
    last_line_.resize(std::size_t(text.size()));
    std::copy_n(reinterpret_cast<const char16_t*>(text.constData()), text.size(),
                last_line_.begin());
    last_line_advance_ = advance;
    return advance;
  }
  // A long line is painted piece by piece, each piece only when it can reach the surface.
  const gdi::ResolvedFont& resolved = font.Resolved();
  const double dx = resolved.cos_angle;
  const double dy = -resolved.sin_angle;
  double advance = 0;
  for (qsizetype from = 0; from < text.size();) {
    const qsizetype length = gdi::PieceLength(text, from);
    const QString piece = text.mid(from, length);
    const double piece_advance = gdi::MeasureAdvance(resolved, piece);
    const QPointF piece_pen(pen_x + advance * dx, pen_y + advance * dy);
    PrintPiece(ink, font, piece, colour, piece_pen.x(), piece_pen.y(), piece_advance);
    if (record_) record_->AddRun(font, piece, QColor::fromRgb(colour), piece_pen, piece_advance);
    advance += piece_advance;
    from += length;
  }
  return advance;
}

double Printer::PrintShortLine(InkLayer& ink, const gdi::LazyFont& font, const QString& text,
                               QRgb colour, double pen_x, double pen_y) {
  if (ink.IsNull()) return gdi::Advance(font, text);
  // A run whose pen lies on the surface is visible (or blank); any other is looked for only when
  // its extent can reach the surface.
  if (!PenOnSurface(ink, pen_x, pen_y)) {
    const double advance = gdi::Advance(font, text);
    if (!gdi::CanReach(font.Resolved(), pen_x, pen_y, advance,
                       QRectF(0, 0, ink.Width(), ink.Height()))) {
      return advance;
    }
  }
  // One lookup finds a run painted before and gives its advance as well. Drawing it wherever it
  // lies is exact: what falls off the surface is clipped.
  const gdi::PenPhase phase = gdi::PhaseOf(pen_x, pen_y);
  if (const gdi::RunImage* run = gdi::FindOrMakeRunImage(font, text, colour, phase.x, phase.y)) {
    ink.DrawRunImage(*run, phase.base);
    return run->advance;
  }
  const double advance = gdi::Advance(font, text);
  ink.PaintRun(font.Resolved(), QPointF(pen_x, pen_y), text, QColor::fromRgb(colour), advance);
  return advance;
}

void Printer::PrintPiece(InkLayer& ink, const gdi::LazyFont& font, const QString& text, QRgb colour,
                         double pen_x, double pen_y, double advance) {
  if (ink.IsNull()) return;
  if (!PenOnSurface(ink, pen_x, pen_y) && !gdi::CanReach(font.Resolved(), pen_x, pen_y, advance,
                                                         QRectF(0, 0, ink.Width(), ink.Height()))) {
    return;
  }
  const gdi::PenPhase phase = gdi::PhaseOf(pen_x, pen_y);
  if (const gdi::RunImage* run = gdi::FindOrMakeRunImage(font, text, colour, phase.x, phase.y)) {
    ink.DrawRunImage(*run, phase.base);
    return;
  }
  ink.PaintRun(font.Resolved(), QPointF(pen_x, pen_y), text, QColor::fromRgb(colour), advance);
}

}  // namespace host
