#include "gdi/text_advance.h"

#include <QCache>
#include <QHashFunctions>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gdi/face_fallback.h"
#include "gdi/grapheme_clusters.h"
#include "gdi/run_layout.h"

namespace host::gdi {
namespace {

// How far past a piece's end the characters are looked at to tell whether a cluster goes on.
constexpr qsizetype kClusterLookahead = 64;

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

double MeasureAdvance(const ResolvedFont& font, const QString& text) {
  const std::vector<FaceSegment> segments = FaceSegments(font.font.family(), text);
  if (segments.empty()) return font.metrics.horizontalAdvance(text);
  return RunLayout(font, text, segments).Advance();
}

qsizetype PieceLength(const QString& text, qsizetype from) {
  qsizetype length = std::min(kPieceLength, text.size() - from);
  if (from + length == text.size()) return length;
  // A piece ends where a grapheme cluster does, which the characters just past it decide; a
  // piece starts at one, so the clusters need nothing before it.
  const qsizetype window = std::min(length + kClusterLookahead, text.size() - from);
  GraphemeClusters clusters(QStringView(text).mid(from, window));
  if (const qsizetype end = clusters.EndAtOrBefore(length); end > 0) return end;
  // A cluster longer than a piece is cut, though never inside a surrogate pair.
  const qsizetype end = from + length;
  if (length > 1 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate()) {
    --length;
  }
  return length;
}

double Advance(const LazyFont& font, const QString& text) {
  if (text.isEmpty()) return 0;
  if (text.size() > kPieceLength) {
    double total = 0;
    for (qsizetype from = 0; from < text.size();) {
      const qsizetype length = PieceLength(text, from);
      total += MeasureAdvance(font.Resolved(), text.mid(from, length));
      from += length;
    }
    return total;
  }
  if (!CachesEnabled() || text.size() > kMaxCachedTextLength) {
    return MeasureAdvance(font.Resolved(), text);
  }
  auto& cache = AdvanceCache();
  AdvanceKey key{FontKeyRef(font), text};
  if (const double* found = cache.object(key)) return *found;
  const double advance = MeasureAdvance(font.Resolved(), text);
  const qsizetype cost = text.size() * 2 +
                         qsizetype(sizeof(AdvanceKey) + sizeof(FontKey) + font.key().face.size()) +
                         64;
  key.text = OwnedCopy(key.text);
  key.font.Own();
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
