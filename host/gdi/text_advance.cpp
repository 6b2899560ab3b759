/*
 * Measures how far a run of text moves the pen. Text longer than kPieceLength is cut by
 * PieceLength and its pieces are summed, with no cache involved. Shorter text is looked up by font
 * and text, and measured and stored on a miss, unless caching is off or the text is too long to
 * keep.
 */
#include "gdi/text_advance.h"

#include <QCache>
#include <QHashFunctions>

#include <algorithm>
#include <cstdint>

namespace host::gdi {
namespace {

struct AdvanceKey {
  FontKeyRef font;
  QString text;
  bool operator==(const AdvanceKey&) const = default;
};
size_t qHash(const AdvanceKey& key, size_t seed = 0) {
  return FinishHash(HashText(key.text, MixHash(seed, key.font.hash())));
}

QCache<AdvanceKey, double>& AdvanceCache() {
  static QCache<AdvanceKey, double> cache(kMaxAdvanceBytes);
  return cache;
}

}  // namespace

qsizetype PieceLength(const QString& text, qsizetype from) {
  // Expects `from` below the text's size: at the end this gives 0, and a loop stepping by it would
  // stall.
  qsizetype length = std::min(kPieceLength, text.size() - from);
  const qsizetype end = from + length;
  // With a surrogate pair at 511 and 512, a piece from 0 shrinks to 511, so the pair opens the
  // next piece.
  if (end < text.size() && length > 1 && text.at(end - 1).isHighSurrogate() &&
      text.at(end).isLowSurrogate()) {
    --length;
  }
  return length;
}

double Advance(const LazyFont& font, const QString& text) {
  if (text.isEmpty()) return 0;
  if (text.size() > kPieceLength) {
    const QFontMetricsF& metrics = font.Resolved().metrics;
    double total = 0;
    for (qsizetype from = 0; from < text.size();) {
      const qsizetype length = PieceLength(text, from);
      total += metrics.horizontalAdvance(text.mid(from, length));
      from += length;
    }
    return total;
  }
  if (!CachesEnabled() || text.size() > kMaxCachedTextLength) {
    return font.Resolved().metrics.horizontalAdvance(text);
  }
  auto& cache = AdvanceCache();
  AdvanceKey key{FontKeyRef(font), text};
  if (const double* found = cache.object(key)) return *found;
  const double advance = font.Resolved().metrics.horizontalAdvance(text);
  const qsizetype cost = text.size() * 2 +
                         qsizetype(sizeof(AdvanceKey) + sizeof(FontKey) + font.key().face.size()) +
                         64;
  key.text = OwnedCopy(key.text);
  key.font.Own();
  // QCache deletes a value costlier than its whole limit at once, hence the return of the local
  // copy.
  cache.insert(std::move(key), new double(advance), cost);
  return advance;
}

qsizetype AdvanceCacheUse() {
  return AdvanceCache().totalCost();
}

void ClearAdvanceCache() {
  AdvanceCache().clear();
}

}  // namespace host::gdi
