// Where a text's grapheme clusters end (platform-internal): the units a run is never cut inside,
// whether by face fallback or by the pieces a long line is painted in.
#pragma once

#include <QStringView>

struct UBreakIterator;

namespace host::gdi {

// Extended grapheme clusters as ICU finds them, with an Indic conjunct (a consonant, a virama,
// a consonant of the same script) also held together.
class GraphemeClusters {
 public:
  explicit GraphemeClusters(QStringView text);
  ~GraphemeClusters();
  GraphemeClusters(const GraphemeClusters&) = delete;
  GraphemeClusters& operator=(const GraphemeClusters&) = delete;

  // The end of the cluster after `from` (a cluster's start); -1 past the text's end.
  qsizetype EndAfter(qsizetype from);
  // The last cluster end at or before `position`; 0 when the first cluster reaches past it.
  qsizetype EndAtOrBefore(qsizetype position);

 private:
  bool JoinsConjunct(qsizetype boundary) const;

  QStringView text_;
  UBreakIterator* breaks_ = nullptr;
};

}  // namespace host::gdi
