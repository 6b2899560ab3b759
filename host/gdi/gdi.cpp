// The graphics calls: font objects over resolved fonts, device contexts over surfaces.
#include "host/gdi.h"

#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <variant>
#include <vector>

#include "gdi/handles.h"
#include "host/gdi_objects.h"
#include "host/observer.h"

namespace host {
namespace {

using Object = std::variant<std::monostate, gdi::LazyFont, gdi::DeviceContext*>;

// The objects live in numbered slots; a handle is a slot's number with the slot's generation
// above it. Freeing a slot moves its generation on, so a handle's value is never given out twice
// and a stale handle names nothing, and finding an object is an index and a comparison: a run
// font is made, selected, used and released for every run.
constexpr int kSlotBits = 20;
// A handle for slot 5 in generation 3 is (3 << 20) | 5 = 3145733; the mask gives back 5 and the
// shift gives back 3.
constexpr std::uintptr_t kSlotMask = (std::uintptr_t(1) << kSlotBits) - 1;
constexpr std::size_t kMaxSlots = std::size_t(1) << kSlotBits;

struct Slot {
  std::uintptr_t generation = 0;  // 0 while never used: no handle names it
  Object object;                  // monostate while free
};

struct HandleTable {
  std::vector<Slot> slots;
  std::vector<std::uint32_t> free_slots;
  std::size_t live_fonts = 0;

  // The object made in a free slot; 0 when every slot is taken. It is made in its place: a font
  // object's face is copied there once. Should making it fail (no memory for a long face), the
  // slot stays free.
  template <typename T, typename... Args>
  std::uintptr_t Add(Args&&... args) {
    const bool reused = !free_slots.empty();
    std::uint32_t index;
    if (reused) {
      index = free_slots.back();
    } else {
      if (slots.size() == kMaxSlots) return 0;
      index = static_cast<std::uint32_t>(slots.size());
      slots.emplace_back();
    }
    Slot& slot = slots[index];
    try {
      slot.object.template emplace<T>(std::forward<Args>(args)...);
    } catch (...) {
      slot.object.template emplace<std::monostate>();
      if (!reused) slots.pop_back();
      throw;
    }
    if (reused) free_slots.pop_back();
    ++slot.generation;
    return (slot.generation << kSlotBits) | index;
  }

  Object* Find(std::uintptr_t handle) {
    const std::size_t index = handle & kSlotMask;
    if (index >= slots.size()) return nullptr;
    Slot& slot = slots[index];
    if (slot.generation != handle >> kSlotBits ||
        std::holds_alternative<std::monostate>(slot.object)) {
      return nullptr;
    }
    return &slot.object;
  }

  // Frees the slot of a live object, found by Find(handle).
  void Remove(std::uintptr_t handle, Object& object) {
    object = std::monostate{};
    free_slots.push_back(static_cast<std::uint32_t>(handle & kSlotMask));
  }
};

// Made before any code runs rather than on first use, so that the calls made for every run find
// it without a check that it is made.
constinit HandleTable g_table;

HandleTable& Table() {
  return g_table;
}

constexpr int kLogPixelsX = 88;
constexpr int kHorzRes = 8;
constexpr int kVertRes = 10;
constexpr int kBitsPixel = 12;
constexpr int kPlanes = 14;

}  // namespace

namespace gdi {

// The table keeps only the pointer and does not own the surface, which must be unregistered before
// it is destroyed.
Hdc RegisterSurface(DeviceContext* surface) {
  return Table().Add<DeviceContext*>(surface);
}

void UnregisterSurface(Hdc dc) {
  auto& table = Table();
  if (Object* object = table.Find(dc); object && std::holds_alternative<DeviceContext*>(*object)) {
    table.Remove(dc, *object);
  }
}

DeviceContext* SurfaceOfDc(Hdc dc) {
  Object* object = Table().Find(dc);
  auto* const* surface = object ? std::get_if<DeviceContext*>(object) : nullptr;
  return surface ? *surface : nullptr;
}

// Null for a surface's handle as well as for a stale one. The pointer leads into the table, so it
// must not be kept across the making or deleting of fonts.
const LazyFont* FontOfObject(Hgdiobj object) {
  Object* found = Table().Find(object);
  return found ? std::get_if<LazyFont>(found) : nullptr;
}

}  // namespace gdi

Hfont CreateFontA(std::int32_t height, std::int32_t width, std::int32_t escapement,
                  std::int32_t orientation, std::int32_t weight, std::int32_t italic,
                  std::int32_t underline, std::int32_t strike_out, std::int32_t char_set,
                  std::int32_t out_precision, std::int32_t clip_precision, std::int32_t quality,
                  std::int32_t pitch_and_family, const char* face_name) {
  const std::array<std::int32_t, 13> numbers{
      height,     width,    escapement,    orientation,    weight,  italic,          underline,
      strike_out, char_set, out_precision, clip_precision, quality, pitch_and_family};
  const char* const face = face_name ? face_name : "";
  auto& table = Table();
  const Hfont font = table.Add<gdi::LazyFont>(numbers, face);
  if (font) ++table.live_fonts;
  // The traced arguments are copied only for an observer: a pass makes a font at every tag.
  if (PlatformObserver* const observer = CurrentPlatformObserver()) {
    observer->OnCreateFont(CreateFontArgs{numbers, face}, font);
  }
  return font;
}

Hgdiobj SelectObject(Hdc dc, Hgdiobj object) {
  if (auto* observer = CurrentPlatformObserver()) observer->OnSelectObject(dc, object);
  gdi::DeviceContext* surface = gdi::SurfaceOfDc(dc);
  if (!surface) return 0;
  // kSurfaceFontObject is accepted without a table lookup; anything else must be a live font, so a
  // surface's handle is turned away.
  if (object != gdi::kSurfaceFontObject && !gdi::FontOfObject(object)) return 0;
  return surface->SelectFontObject(object);
}

bool DeleteObject(Hgdiobj object) {
  if (auto* observer = CurrentPlatformObserver()) observer->OnDeleteObject(object);
  if (object == gdi::kSurfaceFontObject) return true;
  auto& table = Table();
  Object* found = table.Find(object);
  if (!found || !std::holds_alternative<gdi::LazyFont>(*found)) {
    return false;
  }
  table.Remove(object, *found);
  --table.live_fonts;
  return true;
}

int GetDeviceCaps(Hdc dc, int index) {
  const gdi::DeviceContext* surface = gdi::SurfaceOfDc(dc);
  if (!surface) return 0;
  switch (index) {
    case LOGPIXELSY:
    case kLogPixelsX:
      return kSurfaceDpi;
    case kHorzRes:
      return surface->PixelWidth();
    case kVertRes:
      return surface->PixelHeight();
    case kBitsPixel:
      return 32;
    case kPlanes:
      return 1;
    // An unknown index gives 0, the same answer as a handle that names no surface.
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
  // Halves away from zero; in 32 bits when both fit, as the font heights of every run font do,
  // which divides in a fraction of the time.
  const std::uint64_t rounded = n + d / 2;
  const std::uint64_t q =
      rounded <= UINT32_MAX ? std::uint32_t(rounded) / std::uint32_t(d) : rounded / d;
  if (negative) {
    if (q > std::uint64_t(std::numeric_limits<std::int32_t>::max()) + 1) return -1;
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(q));
  }
  if (q > std::uint64_t(std::numeric_limits<std::int32_t>::max())) return -1;
  return static_cast<std::int32_t>(q);
}

// Fonts created and not yet deleted; registered surfaces are not included.
std::size_t LiveFontCount() {
  return Table().live_fonts;
}

}  // namespace host
