// Text between a program's command line or files (UTF-8) and the platform (UTF-16).
#pragma once

#include <string>
#include <string_view>

#include "host/export.h"
#include "host/variant.h"

namespace host {

// A byte that is not part of a valid UTF-8 sequence becomes U+FFFD.
SCRIVET_PLATFORM_EXPORT std::u16string FromUtf8(std::string_view text);
// An unpaired surrogate becomes "?".
SCRIVET_PLATFORM_EXPORT std::string ToUtf8(std::u16string_view text);

// A value as a host prints it: integers and colours in decimal, booleans as "true" or "false",
// numbers with as many digits as tell them apart (9 for a single, 17 for a double), text as it
// is, and nothing for an empty value.
SCRIVET_PLATFORM_EXPORT std::u16string ValueText(const Variant& value);

}  // namespace host
