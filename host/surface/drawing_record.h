// What a surface's passes have painted since the last Cls (platform-internal): each run with its
// font, pen, colour and advance, exactly as the printer laid it out at 96 pixels to the inch, so
// that the same drawing can be replayed onto another device (a vector document, a larger image).
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <vector>

namespace host::gdi {
class LazyFont;
struct ResolvedFont;
}  // namespace host::gdi

namespace host {

struct RecordedRun {
  std::shared_ptr<const gdi::ResolvedFont> font;
  QString text;
  QColor colour;
  QPointF pen;  // pixels: the top-left of the run's cell, before the font's turn
  double advance;
};

// The families a run's text is drawn in: its font's own first, then those that draw what it
// lacks, each once (fontconfig matches family names whatever their case).
QStringList RunFamilies(const RecordedRun& run);

class DrawingRecord {
 public:
  // A surface printed on again and again without a Cls would grow its record without end: past
  // these bounds the record stops and says it is incomplete.
  static constexpr std::size_t kMaxRuns = 1 << 16;
  static constexpr qsizetype kMaxCharacters = 1 << 22;

  void Clear();
  void AddRun(const gdi::LazyFont& font, const QString& text, const QColor& colour, QPointF pen,
              double advance);

  const std::vector<RecordedRun>& Runs() const { return runs_; }
  // Whether runs were left out: for the bounds, or because the record began after the surface's
  // last Cls had been printed on.
  bool Incomplete() const { return incomplete_; }
  void MarkIncomplete() { incomplete_ = true; }

 private:
  std::vector<RecordedRun> runs_;
  qsizetype characters_ = 0;
  bool incomplete_ = false;
};

}  // namespace host
