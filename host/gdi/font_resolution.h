// Resolving a font object's arguments to a Qt font with its metrics (platform-internal).
//
// A control makes and releases one font object per run, so the same fourteen arguments come back
// pass after pass, and matching a face through fontconfig is far dearer than a pass may cost:
// resolved fonts are cached by their arguments. A font object's handle is only a name for a
// resolved font: deleting the handle leaves the resolved font cached for the next pass.
#pragma once

#include <QFont>
#include <QFontMetricsF>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "gdi/caches.h"

namespace host {
class FontDescription;
}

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

// The arguments that give the font a surface's font description describes.
FontKey DescriptionFontKey(const FontDescription& description);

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
  double height = 0;         // cell height in pixels: ascent + descent
  double underline_top = 0;  // the underline's top edge, below the baseline
  double underline_width = 1;
  double strike_out_top = 0;  // the strike-out's top edge, above the baseline
  double strike_out_width = 1;
};

// The resolved font for the arguments, from the cache or made now.
std::shared_ptr<const ResolvedFont> ResolveFont(const FontKey& key);

// The font cache's share of CurrentCacheUse and ClearCaches.
qsizetype FontCacheUse();
void ClearFontCache();

}  // namespace host::gdi
