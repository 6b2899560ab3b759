// The table of the control's properties: name, dispatch identifier, type, stored default, help
// string, Let parameter, flags, Get and Let, one row each in the order of the default interface.
// The module's class description (and with it late binding and the type library) and
// persistence both read it.
#pragma once

#include <array>
#include <cstddef>

#include "host/module.h"

namespace scrivet {

// The rows of the table, in its order.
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
inline constexpr std::size_t kPropertyCount = 9;

extern const std::array<host::MemberDescription, kPropertyCount> kProperties;

const host::MemberDescription& Row(Property property);

}  // namespace scrivet
