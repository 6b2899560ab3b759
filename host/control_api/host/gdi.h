// The operating system's graphics calls that a control may make: font objects, selecting them
// into a surface's device context, and the device's resolution.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/export.h"
#include "host/types.h"

namespace host {

inline constexpr int LOGPIXELSY = 90;

// Creates a font object. Height is negative for a character height in device pixels (positive:
// cell height), escapement in tenths of a degree counter-clockwise, weight 100-900 (0: normal),
// italic, underline and strike-out on when non-zero, the face name as 8-bit (UTF-8) text.
// The result is 0 when no font could be made.
SCRIVET_PLATFORM_EXPORT Hfont CreateFontA(std::int32_t height, std::int32_t width,
                                          std::int32_t escapement, std::int32_t orientation,
                                          std::int32_t weight, std::int32_t italic,
                                          std::int32_t underline, std::int32_t strike_out,
                                          std::int32_t char_set, std::int32_t out_precision,
                                          std::int32_t clip_precision, std::int32_t quality,
                                          std::int32_t pitch_and_family, const char* face_name);

// Selects a font into a device context; later prints and measurements there use it. Returns the
// object that was selected before, or 0 when the handle names no object.
SCRIVET_PLATFORM_EXPORT Hgdiobj SelectObject(Hdc dc, Hgdiobj object);

// Releases an object. Returns false when the handle names no object. A font still selected into
// a device context stays usable there until something else is selected (as the classic
// interface leaves it undefined, the surface falls back to its own font description instead).
SCRIVET_PLATFORM_EXPORT bool DeleteObject(Hgdiobj object);

// Device capabilities; LOGPIXELSY answers 96 for every surface.
SCRIVET_PLATFORM_EXPORT int GetDeviceCaps(Hdc dc, int index);

// a * b / c, rounded to the nearest integer (halves away from zero); -1 when c is 0 or the
// result does not fit 32 bits.
SCRIVET_PLATFORM_EXPORT std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

}  // namespace host
