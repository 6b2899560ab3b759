// A property's value as a user writes it on the command line, in a batch line or through the C
// API, beside what late binding converts itself: an enumeration's names and colours as on the
// web.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/component.h"
#include "host/variant.h"

namespace tools {

// Whether two names are the same in any case of their ASCII letters, as the control's are.
bool SameName(std::u16string_view a, std::u16string_view b);

// The member of that name in any case, or nullptr.
const host::MemberInfo* FindMember(const std::vector<host::MemberInfo>& members,
                                   std::u16string_view name);

// A text value with an enumeration's name (in any case) or a colour as on the web (#RRGGBB, #RGB,
// CSS names) as the number it names; anything else goes as it is, and the platform's conversion
// decides.
host::Variant Spelled(const host::Variant& value, const host::MemberInfo* member);

// "; it takes None (0) or Fixed_Single (1)" for an enumeration, to follow a refused value;
// nothing for any other member.
std::string EnumerationNames(const host::MemberInfo* member);

}  // namespace tools
