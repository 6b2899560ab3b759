// Units of the platform (platform-internal): twips, the surface's pixels and HIMETRIC.
#pragma once

#include <cmath>
#include <cstdint>

#include "host/types.h"

namespace host {

// Pixels of the surface for twips, rounded to the nearest pixel.
inline int TwipsToPixels(float twips) {
  return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

inline float PixelsToTwips(double pixels) {
  return static_cast<float>(pixels * kTwipsPerPixel);
}

// HIMETRIC is hundredths of a millimetre: 2540 to the inch.
inline constexpr double kHimetricPerInch = 2540.0;

inline std::int32_t TwipsToHimetric(float twips) {
  return static_cast<std::int32_t>(std::lround(double(twips) * kHimetricPerInch / kTwipsPerInch));
}

inline float HimetricToTwips(double himetric) {
  return static_cast<float>(himetric * kTwipsPerInch / kHimetricPerInch);
}

}  // namespace host
