// Resolving a font object's arguments to a Qt font with its metrics (platform-internal).
//
// A control makes and releases one font object per run, so the same fourteen arguments come back
// pass after pass, and matching a face through fontconfig is far dearer than a pass may cost:
// resolved fonts are cached by their arguments. A font object is its arguments, resolved only
// when a run is printed or measured in it (a render pass makes a font at every tag, and many
// print nothing); the caches of runs and advances are keyed by the arguments too, so a run
// painted before is found without resolving its font at all, however many fonts a pass cycles
// through. Deleting a font object leaves its resolution cached for the next pass.
#pragma once

#include <QFont>
#include <QFontMetricsF>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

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
  QFont font;  // without underline and strike-out: those are drawn separately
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

// A font object: its arguments, their hash and their resolution, each worked out on first use,
// and a number no other font object has had.
class LazyFont {
 public:
  // Cannot throw, so that the handle table makes it in place rather than in a copy.
  explicit LazyFont(FontKey&& key) noexcept : key_(std::move(key)), id_(next_id_++) {}
  // The arguments of CreateFontA, the face copied straight into the key.
  LazyFont(const std::array<std::int32_t, 13>& numbers, const char* face)
      : key_{numbers, face}, id_(next_id_++) {}

  const FontKey& key() const { return key_; }
  std::uint64_t id() const { return id_; }
  size_t hash() const {
    if (!hashed_) hash_ = qHash(key_), hashed_ = true;
    return hash_;
  }
  const ResolvedFont& Resolved() const {
    if (!resolved_) resolved_ = ResolveFont(key_);
    return *resolved_;
  }
  // The resolution, shared: a record of what was painted keeps it after the object is gone.
  const std::shared_ptr<const ResolvedFont>& SharedResolved() const {
    Resolved();
    return resolved_;
  }

 private:
  static inline std::uint64_t next_id_ = 1;
  FontKey key_;
  std::uint64_t id_;
  mutable size_t hash_ = 0;
  mutable bool hashed_ = false;
  mutable std::shared_ptr<const ResolvedFont> resolved_;
};

// A font's arguments as part of a cache key: a key being looked up borrows them from the font
// object; a key the cache keeps owns a copy of them.
class FontKeyRef {
 public:
  explicit FontKeyRef(const LazyFont& font) : hash_(font.hash()), key_(&font.key()) {}
  // Makes the key own its arguments, before the cache keeps it.
  void Own() {
    owned_ = std::make_shared<const FontKey>(*key_);
    key_ = owned_.get();
  }
  size_t hash() const { return hash_; }
  bool operator==(const FontKeyRef& other) const {
    return hash_ == other.hash_ && *key_ == *other.key_;
  }

 private:
  size_t hash_;
  const FontKey* key_;
  std::shared_ptr<const FontKey> owned_;
};

// The font cache's share of CurrentCacheUse and ClearCaches.
qsizetype FontCacheUse();
void ClearFontCache();

}  // namespace host::gdi
