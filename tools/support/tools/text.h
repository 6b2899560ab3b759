// Text between a program's command line or files (UTF-8) and the platform (UTF-16).
#pragma once

#include <string>
#include <string_view>

#include "host/variant.h"

namespace tools {

// A byte that is not part of a valid UTF-8 sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view text);
// Whether every byte is part of a valid UTF-8 sequence.
bool IsUtf8(std::string_view text);
// An unpaired surrogate becomes "?".
std::string ToUtf8(std::u16string_view text);

// A value as a host prints it: integers and colours in decimal, booleans as "true" or "false",
// numbers with as many digits as tell them apart (9 for a single, 17 for a double), text as it
// is, and nothing for an empty value.
std::u16string ValueText(const host::Variant& value);

}  // namespace tools
