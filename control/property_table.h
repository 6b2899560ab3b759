// The table of the control's properties: name, dispatch identifier, type, stored default, help
// string, Let parameter, flags, Get and Let, one row each in the order of the default interface.
// The module's class description (and with it late binding and the type library) and
// persistence both read it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "host/module.h"

namespace scrivet {

// The rows of the table, in its order, and the name of each: the one list of the control's
// properties, from which the table, the member frame's entries and the persistence orders are
// checked when compiling.
enum class Property {
  kCaption,
  kDrawX,
  kDrawY,
  kBackColor,
  kForeColor,
  kRotate,
  kBorderStyle,
  kWrapText,
  kPicture,
};
inline constexpr std::array<std::u16string_view, 9> kPropertyNames{
    u"Caption", u"DrawX",       u"DrawY",    u"BackColor", u"ForeColor",
    u"Rotate",  u"BorderStyle", u"WrapText", u"Picture"};
inline constexpr std::size_t kPropertyCount = kPropertyNames.size();
static_assert(kPropertyCount == std::size_t(Property::kPicture) + 1,
              "every property has its name, in the order of the enumeration");

constexpr std::u16string_view NameOf(Property property) {
  return kPropertyNames[static_cast<std::size_t>(property)];
}

// Whether order holds every property exactly once.
constexpr bool IsEveryPropertyOnce(const std::array<Property, kPropertyCount>& order) {
  std::array<bool, kPropertyCount> seen{};
  for (Property property : order) {
    if (seen[static_cast<std::size_t>(property)]) return false;
    seen[static_cast<std::size_t>(property)] = true;
  }
  return true;
}

extern const std::array<host::MemberDescription, kPropertyCount> kProperties;

const host::MemberDescription& Row(Property property);

}  // namespace scrivet
