/*
 * Turns a value written as a word into the number that a property holds, and lists the words it
 * takes. FindMember can supply the member that Spelled and EnumerationNames work from; both accept
 * nullptr, for which Spelled hands the value back and EnumerationNames gives empty text.
 */
#include "tools/property_values.h"

#include <algorithm>
#include <cctype>

#include "host/css_colour.h"
#include "tools/text.h"

namespace tools {

bool SameName(std::u16string_view a, std::u16string_view b) {
  const auto lower = [](char16_t c) {
    // Non-ASCII characters must match exactly: "É" and "é" stay different names.
    return c < 128 ? static_cast<char16_t>(std::tolower(static_cast<int>(c))) : c;
  };
  // Passing both end iterators makes names of different length unequal, so a prefix is no match.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

const host::MemberInfo* FindMember(const std::vector<host::MemberInfo>& members,
                                   std::u16string_view name) {
  for (const host::MemberInfo& member : members) {
    // Points into the caller's vector, so it lasts only while that vector is unchanged.
    if (SameName(member.name, name)) return &member;
  }
  return nullptr;
}

host::Variant Spelled(const host::Variant& value, const host::MemberInfo* member) {
  const auto* text = std::get_if<std::u16string>(&value);
  if (text == nullptr || member == nullptr) return value;
  if (member->type == host::MemberType::kEnum) {
    for (const auto& [name, number] : member->names) {
      // Text such as "1" matches no name and falls through unconverted.
      if (SameName(name, *text)) return number;
    }
  }
  if (member->type == host::MemberType::kColor) {
    if (const auto colour = host::CssColour(*text)) return static_cast<std::int32_t>(*colour);
  }
  return value;
}

std::string EnumerationNames(const host::MemberInfo* member) {
  if (member == nullptr || member->type != host::MemberType::kEnum || member->names.empty()) {
    return {};
  }
  std::string text = "; it takes ";
  for (std::size_t i = 0; i < member->names.size(); ++i) {
    // Three names read "A (0), B (1) or C (2)".
    if (i > 0) text += i + 1 == member->names.size() ? " or " : ", ";
    text += ToUtf8(member->names[i].first) + " (" + std::to_string(member->names[i].second) + ")";
  }
  return text;
}

}  // namespace tools
