/*
 * Keeps a list of painted runs for replay, within fixed bounds, and works out which font families
 * a run's text needs.
 */
#include "surface/drawing_record.h"

#include "gdi/face_fallback.h"
#include "gdi/font_resolution.h"

namespace host {

QStringList RunFamilies(const RecordedRun& run) {
  QStringList families{run.font->font.family()};
  for (const gdi::FaceSegment& segment : gdi::FaceSegments(families.front(), run.text)) {
    // An empty family adds nothing, nor does a name already listed in another case.
    if (!segment.family.isEmpty() && !families.contains(segment.family, Qt::CaseInsensitive)) {
      families << segment.family;
    }
  }
  return families;
}

void DrawingRecord::Clear() {
  runs_.clear();
  characters_ = 0;
  incomplete_ = false;
}

void DrawingRecord::AddRun(const gdi::LazyFont& font, const QString& text, const QColor& colour,
                           QPointF pen, double advance) {
  if (text.isEmpty()) return;
  // The total is tested with this text included: exactly 4,194,304 characters still fit, one more
  // does not.
  if (runs_.size() == kMaxRuns || characters_ + text.size() > kMaxCharacters) {
    // Runs already held stay, and a shorter one may still be added later, so only this flag tells
    // of the gap until Clear.
    incomplete_ = true;
    return;
  }
  characters_ += text.size();
  // The printer's text may borrow the caller's characters: the record keeps its own.
  runs_.push_back(
      {font.SharedResolved(), QString(text.constData(), text.size()), colour, pen, advance});
}

}  // namespace host
