// Value types shared by the platform and the controls it hosts.
#pragma once

#include <cstdint>

namespace host {

// A colour with red in the low byte, then green, then blue.
using OleColor = std::uint32_t;

// Flags are 16-bit integers: -1 for true, 0 for false.
using Flag = std::int16_t;
inline constexpr Flag kTrue = -1;
inline constexpr Flag kFalse = 0;
inline constexpr Flag ToFlag(bool value) {
  return value ? kTrue : kFalse;
}

// Handles of the graphics interface; 0 is "no object".
using Hdc = std::uintptr_t;
using Hgdiobj = std::uintptr_t;
using Hfont = Hgdiobj;

// Positions and sizes exchanged with the surface are twips, 1440 to the inch.
inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kSurfaceDpi = 96;
inline constexpr int kTwipsPerPixel = kTwipsPerInch / kSurfaceDpi;  // 15

}  // namespace host
