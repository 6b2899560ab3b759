/*
 * Stores a font size only if it is in range.
 */
#include "host/font.h"

#include "host/errors.h"

namespace host {

void FontDescription::SetSize(double points) {
  // Negated so that NaN throws too.
  if (!(points > 0 && points <= kMaxSize)) {
    throw PlatformError(ErrorNumber::kInvalidPropertyValue, "Invalid property value");
  }
  size_ = points;
}

}  // namespace host
