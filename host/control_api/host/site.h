// What the container offers the control it holds: the extender's name, change reports and
// events. A failing call raises PlatformError.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "host/export.h"
#include "host/variant.h"

namespace host {

class SCRIVET_PLATFORM_EXPORT Site {
 public:
  virtual ~Site() = default;
  // The host's name for the instance, such as "Scrivet1".
  virtual std::u16string ExtenderName() const = 0;
  // Notes the property for saving.
  virtual void PropertyChanged(std::u16string_view key) = 0;
  // Raises an event of the control; the host's handler has run on return and may have assigned
  // through the arguments.
  virtual void RaiseEvent(std::u16string_view event, std::span<const ByRef> args) = 0;
};

}  // namespace host
