// Values read from a property bag, converted to the type of the member they are restored into.
// A value that does not convert raises PlatformError (a type mismatch or an overflow).
#pragma once

#include <cstdint>
#include <string>

#include "host/variant.h"

namespace scrivet {

std::int32_t ToLong(const host::Variant& value);
std::int16_t ToInteger(const host::Variant& value);
bool ToBoolean(const host::Variant& value);
std::u16string ToText(const host::Variant& value);

}  // namespace scrivet
