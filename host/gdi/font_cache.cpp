/*
 * Resolves font arguments to measured Qt fonts, and turns runs of text into advances and small
 * rendered images, each kept in a least-recently-used cache. A FontKey resolves to a ResolvedFont
 * with its own serial, and the advance and image caches key on that serial, so their entries are
 * reachable only through the resolution that produced them. Rendering an image goes through the
 * same PaintRun that paints a run directly. The caches, the serial counter and the on/off switch
 * are unsynchronised globals, so all calls belong on one thread.
 */
#include "gdi/font_cache.h"

#include <QCache>
#include <QHashFunctions>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace host::gdi {
namespace {

bool g_caches_enabled = true;
// A font evicted and resolved again takes a new serial, so advances and images cached under the
// old one are no longer matched by it and simply age out.
std::uint64_t g_next_serial = 1;

// Runs longer than this, or whose image would be larger, are painted directly.
constexpr qsizetype kMaxCachedTextLength = 256;
// 262,144 pixels at four bytes each is 1 MiB, so a single run takes at most about an eighth of
// kMaxRunImageBytes.
constexpr qint64 kMaxRunImagePixels = 512 * 512;

struct AdvanceKey {
  std::uint64_t serial;
  QString text;
  bool operator==(const AdvanceKey&) const = default;
};
// Found by QCache through argument-dependent lookup. It must cover no member that operator==
// ignores, or equal keys would land in different buckets.
size_t qHash(const AdvanceKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.serial, key.text);
}

// The phases are part of the key because the glyphs are antialiased at that sub-pixel position.
// The advance is left out: serial and text already decide it.
struct RunKey {
  std::uint64_t serial;
  QString text;
  QRgb colour;
  int phase_x;
  int phase_y;
  bool operator==(const RunKey&) const = default;
};
size_t qHash(const RunKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.serial, key.text, key.colour, key.phase_x, key.phase_y);
}

// Entries are inserted at the default cost of 1, so this bound counts fonts. The values are shared
// pointers: eviction drops the cache's share, and a font a caller still holds lives on.
QCache<FontKey, std::shared_ptr<const ResolvedFont>>& FontCache() {
  static QCache<FontKey, std::shared_ptr<const ResolvedFont>> cache(kMaxFonts);
  return cache;
}
QCache<AdvanceKey, double>& AdvanceCache() {
  static QCache<AdvanceKey, double> cache(kMaxAdvanceBytes);
  return cache;
}
QCache<RunKey, std::shared_ptr<const RunImage>>& RunImageCache() {
  static QCache<RunKey, std::shared_ptr<const RunImage>> cache(kMaxRunImageBytes);
  return cache;
}

// The probe must already carry family, weight and slant, since ascent and descent are measured
// from it.
int EmPixels(const FontKey& key, const QFont& probe) {
  // Widened to 64 bits before std::abs, as the lowest 32-bit value has no positive counterpart in
  // 32 bits.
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
  // For example, a height of 20 whose cell measures 23 at 20 pixels gives 20 * 20 / 23 = 17.4, so
  // an em of 17.
  return std::clamp(static_cast<int>(std::lround(pixels * pixels / cell)), 1, kMaxFontPixels);
}

// The order matters: the face and style come before EmPixels measures them, the size before the
// average width is taken, and the stretch before the final metrics.
std::shared_ptr<const ResolvedFont> MakeFont(const FontKey& key) {
  auto resolved = std::make_shared<ResolvedFont>();
  resolved->serial = g_next_serial++;
  QFont font;
  const QString face = QString::fromUtf8(key.face.data(), static_cast<qsizetype>(key.face.size()));
  if (!face.isEmpty()) font.setFamily(face);
  int weight = key.numbers[kWeight];
  if (weight <= 0) weight = 400;
  // Zero or less means normal weight, and 1000 is the heaviest QFont accepts.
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
      // The stretch is a percentage of the natural width: 6 pixels asked for against an average of
      // 8 gives 75. QFont takes 1 to 4000.
      font.setStretch(std::clamp(
          static_cast<int>(std::lround(100.0 * key.numbers[kWidth] / average)), 1, 4000));
    }
  }
  resolved->font = font;
  resolved->metrics = QFontMetricsF(font);
  // Escapement comes in tenths of a degree: 900 is 90 degrees and 3650 wraps to 5. A negative
  // angle keeps its sign.
  resolved->angle_degrees = std::fmod(key.numbers[kEscapement] / 10.0, 360.0);
  resolved->cos_angle = std::cos(resolved->angle_degrees * M_PI / 180.0);
  resolved->sin_angle = std::sin(resolved->angle_degrees * M_PI / 180.0);
  resolved->underline = key.numbers[kUnderline] != 0;
  resolved->strike_out = key.numbers[kStrikeOut] != 0;
  resolved->ascent = resolved->metrics.ascent();
  resolved->height = resolved->metrics.ascent() + resolved->metrics.descent();
  resolved->underline_pos = resolved->metrics.underlinePos();
  resolved->strike_out_pos = resolved->metrics.strikeOutPos();
  resolved->line_width = std::max(1.0, resolved->metrics.lineWidth());
  return resolved;
}

// Cuts the transparent margin off a run image: a turned run's bounding box is mostly empty,
// and every pixel of the image is blended on each pass.
void TrimToInk(RunImage& run) {
  const QImage& image = run.image;
  // The bounds start inside out, so the first inked pixel sets all four, and right stays -1 if
  // there is none.
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // A blank run, such as spaces without decorations, keeps a null image, while its advance still
  // lets the caller move the pen.
  if (right < 0) {
    run.image = QImage();
    return;
  }
  if (left == 0 && top == 0 && right == image.width() - 1 && bottom == image.height() - 1) return;
  // The offset moves by what was cut, so the ink stays in place: ink at x 5 to 20 and y 3 to 12
  // leaves a 16 by 10 image moved by (5, 3).
  run.image = image.copy(left, top, right - left + 1, bottom - top + 1);
  run.offset += QPoint(left, top);
}

}  // namespace

size_t qHash(const FontKey& key, size_t seed) {
  // The numbers are hashed as one block of bytes: a run font is looked up for every run, and
  // combining thirteen separate hashes costs more than the rest of the lookup.
  static_assert(sizeof(key.numbers) == 13 * sizeof(std::int32_t));
  // The face, a short name, is folded in character by character rather than by a second call.
  seed = qHashBits(key.numbers.data(), sizeof(key.numbers), seed);
  // The cast makes the hash the same whether char is signed or not.
  for (const char c : key.face) seed = seed * 31 + std::uint8_t(c);
  return seed;
}

// With the caches off, each call makes a fresh font with a fresh serial.
std::shared_ptr<const ResolvedFont> ResolveFont(const FontKey& key) {
  if (!g_caches_enabled) return MakeFont(key);
  auto& cache = FontCache();
  if (auto* found = cache.object(key)) return *found;
  auto made = MakeFont(key);
  cache.insert(key, new std::shared_ptr<const ResolvedFont>(made));
  return made;
}

qsizetype PieceLength(const QString& text, qsizetype from) {
  qsizetype length = std::min(kPieceLength, text.size() - from);
  const qsizetype end = from + length;
  // If a pair straddles positions 511 and 512, the piece ends at 511 and the next starts with the
  // whole pair. The length > 1 test keeps a piece from shrinking to nothing, which would stall the
  // loop in Advance.
  if (end < text.size() && length > 1 && text.at(end - 1).isHighSurrogate() &&
      text.at(end).isLowSurrogate()) {
    --length;
  }
  return length;
}

double Advance(const ResolvedFont& font, const QString& text) {
  if (text.isEmpty()) return 0;
  if (text.size() > kPieceLength) {
    double total = 0;
    for (qsizetype from = 0; from < text.size();) {
      const qsizetype length = PieceLength(text, from);
      total += font.metrics.horizontalAdvance(text.mid(from, length));
      from += length;
    }
    return total;
  }
  // Texts of 257 to 512 characters are measured whole but not cached; longer ones went through the
  // pieces above.
  if (!g_caches_enabled || text.size() > kMaxCachedTextLength) {
    return font.metrics.horizontalAdvance(text);
  }
  auto& cache = AdvanceCache();
  AdvanceKey key{font.serial, text};
  if (const double* found = cache.object(key)) return *found;
  const double advance = font.metrics.horizontalAdvance(text);
  // An estimate: two bytes per UTF-16 unit plus a flat 64 for the entry, so ten characters cost
  // 84.
  const qsizetype cost = text.size() * 2 + 64;
  // The lookup above shares the caller's characters; they are copied only on a miss, before the
  // cache keeps the key. The content is equal, so the hash is too.
  key.text = OwnedCopy(key.text);
  cache.insert(std::move(key), new double(advance), cost);
  return advance;
}

void PaintRun(QPainter& painter, const ResolvedFont& font, QPointF pen, const QString& text,
              const QColor& colour, double advance) {
  painter.save();
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.translate(pen);
  // Qt turns clockwise for positive angles with y pointing down, hence the minus. Translating
  // first makes the pen the centre of rotation.
  if (font.angle_degrees != 0) painter.rotate(-font.angle_degrees);
  painter.setFont(font.font);
  painter.setPen(colour);
  // drawText places the baseline, so moving down by the ascent puts the cell's top at the pen.
  painter.drawText(QPointF(0, font.ascent), text);
  // The decorations follow the rotated baseline: they are drawn in the run's own frame.
  const double line = font.line_width;
  if (font.underline) {
    painter.fillRect(QRectF(0, font.ascent + font.underline_pos - line / 2, advance, line), colour);
  }
  if (font.strike_out) {
    painter.fillRect(QRectF(0, font.ascent - font.strike_out_pos - line / 2, advance, line),
                     colour);
  }
  painter.restore();
}

std::shared_ptr<const RunImage> CachedRunImage(const ResolvedFont& font, const QString& text,
                                               QRgb colour, int phase_x, int phase_y,
                                               double advance) {
  if (!g_caches_enabled || text.size() > kMaxCachedTextLength) return nullptr;
  auto& cache = RunImageCache();
  RunKey key{font.serial, text, colour, phase_x, phase_y};
  if (auto* found = cache.object(key)) return *found;

  // The run's extent in its own frame (ink and cell, decorations included), turned about the
  // pen and moved by the phase, gives the image's pixel bounds.
  QRectF local = font.metrics.boundingRect(text).translated(0, font.ascent);
  // The two-pixel margin leaves room for antialiased edges; TrimToInk removes what stays empty.
  local = local.united(QRectF(0, 0, advance, font.height)).adjusted(-2, -2, 2, 2);
  const double px = double(phase_x) / kPhases;
  const double py = double(phase_y) / kPhases;
  // The rotation applies to the rectangle first and the phase shift second, matching the translate
  // and rotate in PaintRun.
  const QRectF turned = QTransform().translate(px, py).rotate(-font.angle_degrees).mapRect(local);
  // Rounding outwards keeps partly covered pixels: -2.3 to 17.4 becomes -3 to 18, a width of 21.
  const int left = static_cast<int>(std::floor(turned.left()));
  const int top = static_cast<int>(std::floor(turned.top()));
  const int width = static_cast<int>(std::ceil(turned.right())) - left;
  const int height = static_cast<int>(std::ceil(turned.bottom())) - top;
  if (qint64(width) * height > kMaxRunImagePixels) return nullptr;

  auto run = std::make_shared<RunImage>();
  run->advance = advance;
  run->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
  run->image.fill(Qt::transparent);
  run->offset = QPoint(left, top);
  {
    // The block ends the painter before TrimToInk replaces the image it paints on. The pen is
    // moved by the image's corner: phase 1 with left at -3 puts it at x 3.25.
    QPainter painter(&run->image);
    PaintRun(painter, font, QPointF(px - left, py - top), text, QColor::fromRgb(colour), advance);
  }
  TrimToInk(*run);
  // Taken after trimming, so only the pixels kept are charged.
  const qsizetype cost = run->image.sizeInBytes() + text.size() * 2 + 128;
  std::shared_ptr<const RunImage> result = run;
  key.text = OwnedCopy(key.text);
  cache.insert(std::move(key), new std::shared_ptr<const RunImage>(result), cost);
  return result;
}

// A hit counts as a use and keeps the entry from early eviction. The plain pointer holds no share
// of the image, so a later insertion may free it.
const RunImage* FindRunImage(const ResolvedFont& font, const QString& text, QRgb colour,
                             int phase_x, int phase_y) {
  if (!g_caches_enabled || text.size() > kMaxCachedTextLength) return nullptr;
  auto* found = RunImageCache().object(RunKey{font.serial, text, colour, phase_x, phase_y});
  return found ? found->get() : nullptr;
}

CacheUse CurrentCacheUse() {
  return CacheUse{FontCache().totalCost(), AdvanceCache().totalCost(), RunImageCache().totalCost()};
}

// Switching off leaves the entries in place, and they are found again once switched back on.
void SetCachesEnabled(bool enabled) {
  g_caches_enabled = enabled;
}
bool CachesEnabled() {
  return g_caches_enabled;
}

// The serial counter is not reset, so a font a caller still holds cannot share its serial with one
// made later.
void ClearCaches() {
  FontCache().clear();
  AdvanceCache().clear();
  RunImageCache().clear();
}

}  // namespace host::gdi
