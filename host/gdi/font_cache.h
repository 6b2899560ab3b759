// Resolved fonts and the caches behind the graphics calls (platform-internal).
//
// A control makes and releases one font object per run, so the same fourteen arguments come back
// pass after pass. Matching a face through fontconfig, measuring a run and rasterising a rotated
// run are each far dearer than a pass may cost, so all three are cached here, keyed by what
// decides their result, and bounded by bytes. A font object's handle is only a name for a
// resolved font: deleting the handle leaves the resolved font cached for the next pass.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace host::gdi {

// The thirteen numeric arguments of CreateFontA, then the face name as given.
struct FontKey {
  std::array<std::int32_t, 13> numbers{};
  std::string face;
  bool operator==(const FontKey&) const = default;
};
size_t qHash(const FontKey& key, size_t seed = 0);

// Argument positions within FontKey::numbers.
enum FontArg : int {
  kHeight = 0,
  kWidth,
  kEscapement,
  kOrientation,
  kWeight,
  kItalic,
  kUnderline,
  kStrikeOut,
  kCharSet,
  kOutPrecision,
  kClipPrecision,
  kQuality,
  kPitchAndFamily,
};

// Font heights beyond this many pixels are painted at this height: it is the largest run font the
// surface's font description can ask for (2160 points at 96 dpi), and it keeps one glyph's
// raster within a few megabytes.
inline constexpr int kMaxFontPixels = 2880;
// A height of 0 asks for the device's default font height.
inline constexpr int kDefaultFontPixels = 12;

struct ResolvedFont {
  std::uint64_t serial = 0;  // unique per resolution; keys the run caches
  QFont font;                // without underline and strike-out: those are drawn separately
  QFontMetricsF metrics{QFont()};
  double angle_degrees = 0;  // counter-clockwise
  double cos_angle = 1;      // of angle_degrees, worked out once for every run painted
  double sin_angle = 0;
  bool underline = false;
  bool strike_out = false;
  double ascent = 0;
  double height = 0;          // cell height in pixels: ascent + descent
  double underline_pos = 0;   // below the baseline
  double strike_out_pos = 0;  // above the baseline
  double line_width = 1;
};

// The resolved font for the arguments, from the cache or made now.
std::shared_ptr<const ResolvedFont> ResolveFont(const FontKey& key);

// The advance of text in pixels, unrotated. Long texts are measured in pieces of at most
// kPieceLength characters (never splitting a surrogate pair), the same pieces Print paints.
double Advance(const ResolvedFont& font, const QString& text);
inline constexpr qsizetype kPieceLength = 512;
// The length of the piece of text starting at `from`.
qsizetype PieceLength(const QString& text, qsizetype from);

// Paints text with its decorations, the cell's top-left at `pen` (pixels), rotated about the
// pen by the font's angle. `advance` is Advance(font, text).
void PaintRun(QPainter& painter, const ResolvedFont& font, QPointF pen, const QString& text,
              const QColor& colour, double advance);

// A run rendered into its own small image, drawn with its top-left at floor(pen) + offset.
struct RunImage {
  QImage image;  // premultiplied, trimmed to its ink; null when the run has no ink
  QPoint offset;
  double advance = 0;  // Advance(font, text): a cached run needs no second lookup to move the pen
};

// Sub-pixel phases of the pen per pixel on each axis: run images are rendered for the pen's
// position rounded to one of these, so a cached run lands within 1/(2*kPhases) pixel of the pen.
inline constexpr int kPhases = 4;

// The run image for the text in the font and colour, with the pen's fractional pixel position
// rounded to a phase; rendered and cached on a miss. Returns null when the run is too large to
// cache (the caller paints it directly).
std::shared_ptr<const RunImage> CachedRunImage(const ResolvedFont& font, const QString& text,
                                               QRgb colour, int phase_x, int phase_y,
                                               double advance);
// The run image already cached for the same arguments, or null (nothing is rendered). The
// pointer is valid until the caches next change.
const RunImage* FindRunImage(const ResolvedFont& font, const QString& text, QRgb colour,
                             int phase_x, int phase_y);

// A copy of text that owns its characters: what a cache keeps must outlive the caller's text,
// which may be borrowed (QString::fromRawData).
inline QString OwnedCopy(const QString& text) {
  return QString(text.constData(), text.size());
}

// Bounds of the caches. Resolved fonts are few (one per distinct argument set); advances and run
// images are counted in bytes.
inline constexpr qsizetype kMaxFonts = 256;
inline constexpr qsizetype kMaxAdvanceBytes = 1 << 20;
inline constexpr qsizetype kMaxRunImageBytes = 8 << 20;

// What the caches hold now, in the units of their bounds.
struct CacheUse {
  qsizetype fonts;
  qsizetype advance_bytes;
  qsizetype run_image_bytes;
};
CacheUse CurrentCacheUse();

// The caches can be turned off (each Print then shapes and paints afresh) to compare both paths.
void SetCachesEnabled(bool enabled);
bool CachesEnabled();
void ClearCaches();

}  // namespace host::gdi
