// The graphics calls: font objects over resolved fonts, device contexts over surfaces.
#include "host/gdi.h"

#include <QHash>

#include <cstdint>
#include <limits>
#include <variant>

#include "gdi/handles.h"
#include "host/observer.h"
#include "surface/surface.h"

namespace host {
namespace {

using Object = std::variant<std::shared_ptr<const gdi::ResolvedFont>, Surface*>;

struct HandleTable {
  // A run font is made, selected, looked up and released for every run: QHash's open addressing
  // with power-of-two buckets finds an entry without a division and adds one without an
  // allocation of its own.
  QHash<std::uintptr_t, Object> objects;
  std::uintptr_t next = 0x100;
  std::size_t live_fonts = 0;
  std::uint64_t font_deletions = 0;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

constexpr int kLogPixelsX = 88;
constexpr int kHorzRes = 8;
constexpr int kVertRes = 10;
constexpr int kBitsPixel = 12;
constexpr int kPlanes = 14;

}  // namespace

namespace gdi {

Hdc RegisterSurface(Surface* surface) {
  auto& table = Table();
  const Hdc dc = table.next++;
  table.objects.insert(dc, surface);
  return dc;
}

void UnregisterSurface(Hdc dc) {
  Table().objects.remove(dc);
}

Surface* SurfaceOfDc(Hdc dc) {
  auto& objects = Table().objects;
  const auto found = objects.constFind(dc);
  if (found == objects.cend()) return nullptr;
  auto* const* surface = std::get_if<Surface*>(&found.value());
  return surface ? *surface : nullptr;
}

std::shared_ptr<const ResolvedFont> FontOfObject(Hgdiobj object) {
  auto& objects = Table().objects;
  const auto found = objects.constFind(object);
  if (found == objects.cend()) return nullptr;
  const auto* font = std::get_if<std::shared_ptr<const ResolvedFont>>(&found.value());
  return font ? *font : nullptr;
}

std::uint64_t FontDeletions() {
  return Table().font_deletions;
}

}  // namespace gdi

Hfont CreateFontA(std::int32_t height, std::int32_t width, std::int32_t escapement,
                  std::int32_t orientation, std::int32_t weight, std::int32_t italic,
                  std::int32_t underline, std::int32_t strike_out, std::int32_t char_set,
                  std::int32_t out_precision, std::int32_t clip_precision, std::int32_t quality,
                  std::int32_t pitch_and_family, const char* face_name) {
  gdi::FontKey key{{height, width, escapement, orientation, weight, italic, underline, strike_out,
                    char_set, out_precision, clip_precision, quality, pitch_and_family},
                   face_name ? std::string(face_name) : std::string()};
  auto resolved = gdi::ResolveFont(key);
  Hfont font = 0;
  if (resolved) {
    auto& table = Table();
    font = table.next++;
    table.objects.insert(font, std::move(resolved));
    ++table.live_fonts;
  }
  if (auto* observer = CurrentPlatformObserver()) {
    observer->OnCreateFont(CreateFontArgs{key.numbers, key.face}, font);
  }
  return font;
}

Hgdiobj SelectObject(Hdc dc, Hgdiobj object) {
  if (auto* observer = CurrentPlatformObserver()) observer->OnSelectObject(dc, object);
  Surface* surface = gdi::SurfaceOfDc(dc);
  if (!surface) return 0;
  if (object == gdi::kSurfaceFontObject) return surface->SelectFontObject(object, nullptr);
  auto font = gdi::FontOfObject(object);
  if (!font) return 0;
  return surface->SelectFontObject(object, std::move(font));
}

bool DeleteObject(Hgdiobj object) {
  if (auto* observer = CurrentPlatformObserver()) observer->OnDeleteObject(object);
  if (object == gdi::kSurfaceFontObject) return true;
  auto& table = Table();
  const auto found = table.objects.find(object);
  if (found == table.objects.end() ||
      !std::holds_alternative<std::shared_ptr<const gdi::ResolvedFont>>(found.value())) {
    return false;
  }
  table.objects.erase(found);
  --table.live_fonts;
  ++table.font_deletions;
  return true;
}

int GetDeviceCaps(Hdc dc, int index) {
  const Surface* surface = gdi::SurfaceOfDc(dc);
  if (!surface) return 0;
  switch (index) {
    case LOGPIXELSY:
    case kLogPixelsX:
      return kSurfaceDpi;
    case kHorzRes:
      return surface->Drawing().width();
    case kVertRes:
      return surface->Drawing().height();
    case kBitsPixel:
      return 32;
    case kPlanes:
      return 1;
    default:
      return 0;
  }
}

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return -1;
  const std::int64_t product = std::int64_t(a) * b;
  const bool negative = (product < 0) != (c < 0);
  const std::uint64_t n = product < 0 ? std::uint64_t(-(product + 1)) + 1 : std::uint64_t(product);
  const std::uint64_t d = c < 0 ? std::uint64_t(-(std::int64_t(c))) : std::uint64_t(c);
  const std::uint64_t q = (n + d / 2) / d;  // halves away from zero
  if (negative) {
    if (q > std::uint64_t(std::numeric_limits<std::int32_t>::max()) + 1) return -1;
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(q));
  }
  if (q > std::uint64_t(std::numeric_limits<std::int32_t>::max())) return -1;
  return static_cast<std::int32_t>(q);
}

std::size_t LiveFontCount() {
  return Table().live_fonts;
}

}  // namespace host
