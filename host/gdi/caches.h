// The caches behind the graphics calls, together (platform-internal): resolved fonts, advances
// and run images. Each is keyed by what decides its result and bounded; all three can be turned
// off (each Print then shapes and paints afresh) to compare both paths.
#pragma once

#include <QString>

#include <cstdint>
#include <cstring>

namespace host::gdi {

// Bounds of the caches, in bytes. A resolved font is counted at kResolvedFontBytes (its Qt font,
// metrics and arguments; the font engines and glyphs behind them are Qt's own, bounded by Qt)
// and its face name.
inline constexpr qsizetype kResolvedFontBytes = 2048;
inline constexpr qsizetype kMaxFontBytes = 4 << 20;
inline constexpr qsizetype kMaxAdvanceBytes = 1 << 20;
// Room for a few thousand run images of text sizes: a caption of a thousand distinct runs, each
// with its own size and turn, fits whole. As much again at a window's ratio.
inline constexpr qsizetype kMaxRunImageBytes = 16 << 20;
// Runs longer than this are measured and painted afresh, never cached.
inline constexpr qsizetype kMaxCachedTextLength = 256;

// What the caches hold now, in the units of their bounds.
struct CacheUse {
  qsizetype font_bytes;
  qsizetype advance_bytes;
  qsizetype run_image_bytes;
  qsizetype scaled_run_image_bytes;  // of the images windows draw at a device pixel ratio
};
CacheUse CurrentCacheUse();

void SetCachesEnabled(bool enabled);
bool CachesEnabled();
void ClearCaches();

// A quick hash for the caches' keys, which are looked up for every run printed: words mixed by
// multiplication, a few instructions each, where Qt's hash of a block of bytes costs more than
// the rest of a lookup.
inline size_t MixHash(size_t hash, std::uint64_t word) {
  return (hash ^ word) * 0x9E3779B97F4A7C15ull;
}
inline size_t FinishHash(size_t hash) {
  hash ^= hash >> 31;
  hash *= 0xBF58476D1CE4E5B9ull;
  return hash ^ (hash >> 29);
}
// Mixes a block of bytes in eight at a time: the multiplications chain one on another, so the
// fewer words the quicker.
inline size_t HashBytes(const void* data, std::size_t size, size_t hash) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (; size >= 8; bytes += 8, size -= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = MixHash(hash, word);
  }
  if (size > 0) {
    // The last bytes in one word, and their count in its top byte. A copy of a count of bytes
    // not known here goes byte by byte: four or more are read as two four-byte words that may
    // overlap, fewer as their first, middle and last byte, which between them hold every byte.
    std::uint64_t word;
    if (size >= 4) {
      std::uint32_t low, high;
      std::memcpy(&low, bytes, 4);
      std::memcpy(&high, bytes + size - 4, 4);
      word = low | std::uint64_t(high) << 32;
    } else {
      word = bytes[0] | std::uint64_t(bytes[size / 2]) << 8 | std::uint64_t(bytes[size - 1]) << 16;
    }
    hash = MixHash(hash, word ^ (std::uint64_t(size) << 56));
  }
  return hash;
}
inline size_t HashText(const QString& text, size_t hash) {
  return HashBytes(text.constData(), std::size_t(text.size()) * sizeof(QChar), hash);
}

// A copy of text that owns its characters: what a cache keeps must outlive the caller's text,
// which may be borrowed (BorrowQString).
inline QString OwnedCopy(const QString& text) {
  return QString(text.constData(), text.size());
}

}  // namespace host::gdi
