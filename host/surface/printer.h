// Printing text onto an ink layer (platform-internal): line by line, a long line piece by piece,
// each run drawn from its cached image where there is one, and measuring text in the same font.
#pragma once

#include <QColor>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

#include "gdi/font_resolution.h"

namespace host {

class DrawingRecord;
class InkLayer;

// A pen position in twips.
struct Pen {
  float x;
  float y;
};

class Printer {
 public:
  // Prints the text from the pen in the opaque colour, each line on its own: a line ends at
  // CR LF, a lone CR or a lone LF, and the next starts at the left edge one line lower. Returns
  // where the pen ends. The colour is taken as the run cache keys it: a QColor would be
  // converted back for every run.
  Pen Print(InkLayer& ink, const gdi::LazyFont& font, std::u16string_view text, QRgb colour,
            Pen pen);
  // Every line or piece printed from now on is also added to the record (null: none is kept).
  void SetRecord(DrawingRecord* record) { record_ = record; }
  // The advance of the widest line and the height of all lines, in twips.
  float TextWidth(const gdi::LazyFont& font, std::u16string_view text) const;
  float TextHeight(const gdi::LazyFont& font, std::u16string_view text) const;

 private:
  // Prints one line from the pen (pixels); returns its advance in pixels.
  double PrintLine(InkLayer& ink, const gdi::LazyFont& font, const QString& text, QRgb colour,
                   double pen_x, double pen_y);
  double PrintShortLine(InkLayer& ink, const gdi::LazyFont& font, const QString& text, QRgb colour,
                        double pen_x, double pen_y);
  void PrintPiece(InkLayer& ink, const gdi::LazyFont& font, const QString& text, QRgb colour,
                  double pen_x, double pen_y, double advance);

  // The last short line printed, its font object (0 names none) and its advance: the render pass
  // measures the run it has just printed to move the pen along a turned baseline.
  std::uint64_t last_line_font_ = 0;
  std::u16string last_line_;
  double last_line_advance_ = 0;
  DrawingRecord* record_ = nullptr;
};

}  // namespace host
