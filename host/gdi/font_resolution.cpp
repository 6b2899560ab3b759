#include "gdi/font_resolution.h"

#include <QCache>
#include <QHashFunctions>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/qt_text.h"
#include "gdi/face_fallback.h"
#include "host/font.h"
#include "host/types.h"

namespace host::gdi {
namespace {

QCache<FontKey, std::shared_ptr<const ResolvedFont>>& FontCache() {
  static QCache<FontKey, std::shared_ptr<const ResolvedFont>> cache(kMaxFontBytes);
  return cache;
}

int EmPixels(const FontKey& key, const QFont& probe) {
  const std::int64_t height = key.numbers[kHeight];
  if (height == 0) return kDefaultFontPixels;
  const int pixels = static_cast<int>(std::min<std::int64_t>(std::abs(height), kMaxFontPixels));
  if (height < 0) return pixels;  // the character (em) height
  // A positive height is the cell height, ascent plus descent: scale the em size to fit it.
  QFont font = probe;
  font.setPixelSize(pixels);
  const QFontMetricsF metrics(font);
  const double cell = metrics.ascent() + metrics.descent();
  if (cell <= 0) return pixels;
  return std::clamp(static_cast<int>(std::lround(pixels * pixels / cell)), 1, kMaxFontPixels);
}

// A decoration stroke in pixels: its top edge's distance from the baseline and its thickness.
struct Stroke {
  double top;
  double width;
};

// The strike-out stroke the font itself asks for in its OS/2 table (the stroke's top above the
// baseline and its thickness, in font units); nothing for a font without that table.
std::optional<Stroke> FontStrikeOut(const QFont& font) {
  const QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid() || raw.unitsPerEm() <= 0) return std::nullopt;
  const QByteArray os2 = raw.fontTable("OS/2");
  constexpr qsizetype kSizeOffset = 26;  // yStrikeoutSize, then yStrikeoutPosition
  if (os2.size() < kSizeOffset + 4) return std::nullopt;
  const double size = qFromBigEndian<qint16>(os2.constData() + kSizeOffset);
  const double position = qFromBigEndian<qint16>(os2.constData() + kSizeOffset + 2);
  if (size <= 0) return std::nullopt;
  const double scale = raw.pixelSize() / raw.unitsPerEm();
  return Stroke{position * scale, size * scale};
}

std::shared_ptr<const ResolvedFont> MakeFont(const FontKey& key) {
  auto resolved = std::make_shared<ResolvedFont>();
  QFont font;
  const QString face = QString::fromUtf8(key.face.data(), static_cast<qsizetype>(key.face.size()));
  font.setFamily(FamilyForFace(face));
  int weight = key.numbers[kWeight];
  if (weight <= 0) weight = 400;
  font.setWeight(static_cast<QFont::Weight>(std::min(weight, 1000)));
  font.setItalic(key.numbers[kItalic] != 0);
  // Advances add up run by run (the pen moves by each run's width), as the classic text call
  // does without kerning; unhinted outlines keep widths the same at every angle.
  font.setKerning(false);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  font.setPixelSize(EmPixels(key, font));
  if (key.numbers[kWidth] > 0) {
    const double average = QFontMetricsF(font).averageCharWidth();
    if (average > 0) {
      font.setStretch(std::clamp(
          static_cast<int>(std::lround(100.0 * key.numbers[kWidth] / average)), 1, 4000));
    }
  }
  resolved->font = font;
  resolved->metrics = QFontMetricsF(font);
  resolved->angle_degrees = std::fmod(key.numbers[kEscapement] / 10.0, 360.0);
  resolved->cos_angle = std::cos(resolved->angle_degrees * M_PI / 180.0);
  resolved->sin_angle = std::sin(resolved->angle_degrees * M_PI / 180.0);
  resolved->underline = key.numbers[kUnderline] != 0;
  resolved->strike_out = key.numbers[kStrikeOut] != 0;
  resolved->ascent = resolved->metrics.ascent();
  resolved->height = resolved->metrics.ascent() + resolved->metrics.descent();
  // Qt's underline position is already the line's top edge (the font's own figure): the line
  // hangs below it, leaving the gap the font puts between the letters' feet and the line.
  resolved->underline_top = resolved->metrics.underlinePos();
  resolved->underline_width = std::max(1.0, resolved->metrics.lineWidth());
  // Qt puts the strike-out at a third of the ascent with the underline's thickness; the font's
  // own stroke lies lower and is thinner, clear of the crossbar of an H. A stroke thinner than
  // a pixel is widened about its centre.
  const Stroke strike_out = FontStrikeOut(font).value_or(
      Stroke{resolved->metrics.strikeOutPos() + 0.5 * resolved->metrics.lineWidth(),
             resolved->metrics.lineWidth()});
  resolved->strike_out_width = std::max(1.0, strike_out.width);
  resolved->strike_out_top = strike_out.top + (resolved->strike_out_width - strike_out.width) / 2;
  return resolved;
}

}  // namespace

size_t qHash(const FontKey& key, size_t seed) {
  const size_t hash = HashBytes(key.numbers.data(), sizeof(key.numbers), seed);
  return FinishHash(HashBytes(key.face.data(), key.face.size(), hash));
}

FontKey DescriptionFontKey(const FontDescription& description) {
  FontKey key;
  const double pixels = description.Size() * kSurfaceDpi / 72.0;
  key.numbers[kHeight] = -std::max(1, static_cast<int>(std::lround(pixels)));
  key.numbers[kWeight] = description.Bold() ? 700 : 400;
  key.numbers[kItalic] = description.Italic() ? -1 : 0;
  key.numbers[kUnderline] = description.Underline() ? -1 : 0;
  key.numbers[kStrikeOut] = description.Strikethrough() ? -1 : 0;
  key.numbers[kCharSet] = 1;
  key.face = ToQString(description.Name()).toStdString();
  return key;
}

std::shared_ptr<const ResolvedFont> ResolveFont(const FontKey& key) {
  if (!CachesEnabled()) return MakeFont(key);
  auto& cache = FontCache();
  if (auto* found = cache.object(key)) return *found;
  auto made = MakeFont(key);
  cache.insert(key, new std::shared_ptr<const ResolvedFont>(made),
               kResolvedFontBytes + qsizetype(key.face.size()));
  return made;
}

qsizetype FontCacheUse() {
  return FontCache().totalCost();
}

void ClearFontCache() {
  FontCache().clear();
}

}  // namespace host::gdi
