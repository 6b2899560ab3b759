#include "gdi/run_cache.h"

#include <QHashFunctions>

#include <bit>
#include <cstdint>

#include "common/qt_text.h"
#include "gdi/caches.h"
#include "gdi/scan_resistant_cache.h"
#include "gdi/text_advance.h"
#include "host/runtime.h"

namespace host::gdi {
namespace {

// What decides a run's pixels: the font's arguments, the text, the colour and the pen's phase.
struct RunKey {
  FontKeyRef font;
  QString text;
  QRgb colour;
  int phase_x;
  int phase_y;
  // The text compared in place, not by a call into Qt.
  bool operator==(const RunKey& other) const {
    return font == other.font && SameText(ToView(text), ToView(other.text)) &&
           colour == other.colour && phase_x == other.phase_x && phase_y == other.phase_y;
  }
};
size_t qHash(const RunKey& key, size_t seed = 0) {
  size_t hash = MixHash(seed, key.font.hash());
  hash = MixHash(hash,
                 (std::uint64_t(key.colour) << 16) | std::uint64_t(key.phase_x << 8 | key.phase_y));
  return FinishHash(HashText(key.text, hash));
}

// A caption of more runs than a cache holds draws them in the same order pass after pass: the
// caches keep as many of them as they hold instead of none.
ScanResistantCache<RunKey, RunImage>& RunImageCache() {
  static ScanResistantCache<RunKey, RunImage> cache(kMaxRunImageBytes);
  return cache;
}

// A recorded run at a scale: its resolved font is kept alive by the key, so no other font can
// take its address while the image is cached.
struct ScaledRunKey {
  std::shared_ptr<const ResolvedFont> font;
  QString text;
  QRgb colour;
  double scale;
  int phase_x;
  int phase_y;
  bool operator==(const ScaledRunKey&) const = default;
};
size_t qHash(const ScaledRunKey& key, size_t seed = 0) {
  size_t hash = MixHash(seed, reinterpret_cast<std::uintptr_t>(key.font.get()));
  hash = MixHash(hash, std::bit_cast<std::uint64_t>(key.scale));
  hash = MixHash(hash,
                 (std::uint64_t(key.colour) << 16) | std::uint64_t(key.phase_x << 8 | key.phase_y));
  return FinishHash(HashText(key.text, hash));
}

ScanResistantCache<ScaledRunKey, RunImage>& ScaledRunImageCache() {
  static ScanResistantCache<ScaledRunKey, RunImage> cache(kMaxRunImageBytes);
  return cache;
}

}  // namespace

const RunImage* FindOrMakeScaledRunImage(const std::shared_ptr<const ResolvedFont>& font,
                                         const QString& text, QRgb colour, double scale,
                                         int phase_x, int phase_y, double advance) {
  if (!CachesEnabled() || !font || text.size() > kMaxCachedTextLength) return nullptr;
  auto& cache = ScaledRunImageCache();
  ScaledRunKey key{font, text, colour, scale, phase_x, phase_y};
  if (const RunImage* found = cache.object(key)) return found;
  std::optional<RunImage> made =
      RasteriseRun(*font, text, colour, phase_x, phase_y, advance, scale);
  if (!made) return nullptr;
  // The image twice, as the surface's own: once as it is, once over the window's background.
  const qsizetype cost =
      2 * made->image.sizeInBytes() + text.size() * 2 + qsizetype(sizeof(ScaledRunKey)) + 128;
  return cache.insert(std::move(key), std::move(*made), cost);
}

const RunImage* FindOrMakeRunImage(const LazyFont& font, const QString& text, QRgb colour,
                                   int phase_x, int phase_y) {
  if (!CachesEnabled() || text.size() > kMaxCachedTextLength) return nullptr;
  auto& cache = RunImageCache();
  RunKey key{FontKeyRef(font), text, colour, phase_x, phase_y};
  if (const RunImage* found = cache.object(key)) return found;

  std::optional<RunImage> made =
      RasteriseRun(font.Resolved(), text, colour, phase_x, phase_y, Advance(font, text));
  if (!made) return nullptr;
  // The image twice: once as it is, once over the background the surface shows it on.
  const qsizetype cost = 2 * made->image.sizeInBytes() + text.size() * 2 +
                         qsizetype(sizeof(RunKey) + sizeof(FontKey) + font.key().face.size()) + 128;
  key.text = OwnedCopy(key.text);
  key.font.Own();
  // The cache keeps the run from here; it refuses only a run costlier than all it may hold.
  return cache.insert(std::move(key), std::move(*made), cost);
}

qsizetype RunCacheUse() {
  return RunImageCache().totalCost();
}

qsizetype ScaledRunCacheUse() {
  return ScaledRunImageCache().totalCost();
}

void ClearRunCache() {
  RunImageCache().clear();
  ScaledRunImageCache().clear();
}

}  // namespace host::gdi
