// The container's property bag, handed to a control when its host document is saved or read.
#pragma once

#include <string_view>

#include "host/export.h"
#include "host/variant.h"

namespace host {

class SCRIVET_PLATFORM_EXPORT PropertyBag {
 public:
  virtual ~PropertyBag() = default;
  // The stored value under key, or default_value when the key is absent.
  virtual Variant ReadProperty(std::u16string_view key, const Variant& default_value) = 0;
  // Stores value under key; nothing is stored when it equals default_value.
  virtual void WriteProperty(std::u16string_view key, const Variant& value,
                             const Variant& default_value) = 0;
};

}  // namespace host
