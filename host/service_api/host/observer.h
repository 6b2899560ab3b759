// Watches the calls a control makes on the platform: the trace of the headless host and the
// tests read it. Every callback has a default that ignores the call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/export.h"
#include "host/runtime.h"
#include "host/types.h"

namespace host {

struct CreateFontArgs {
  std::array<std::int32_t, 13> numbers;  // height ... pitch and family
  std::string face_name;
};

class SCRIVET_PLATFORM_EXPORT PlatformObserver {
 public:
  virtual ~PlatformObserver() = default;
  virtual void OnPropertyChanged(std::u16string_view /*key*/) {}
  virtual void OnCls() {}
  virtual void OnCreateFont(const CreateFontArgs& /*args*/, Hfont /*font*/) {}
  virtual void OnSelectObject(Hdc /*dc*/, Hgdiobj /*object*/) {}
  virtual void OnDeleteObject(Hgdiobj /*object*/) {}
  virtual void OnPrint(std::u16string_view /*text*/, float /*x*/, float /*y*/, float /*x_after*/,
                       float /*y_after*/) {}
  // What lies behind the next box, just before it: the platform error a failure frame caught
  // (null for none) and the character in the caption its message comes from (as
  // MessagePlace::at; 0 for none). Called when there is either.
  virtual void OnError(const ErrObject* /*cause*/, std::size_t /*at*/) {}
  virtual void OnMsgBox(std::u16string_view /*text*/, int /*buttons*/,
                        std::u16string_view /*title*/) {}
  virtual void OnRaiseEvent(std::u16string_view /*event*/) {}
};

// One observer for the process (the platform runs controls on one user-interface thread).
SCRIVET_PLATFORM_EXPORT void SetPlatformObserver(PlatformObserver* observer);
SCRIVET_PLATFORM_EXPORT PlatformObserver* CurrentPlatformObserver();

}  // namespace host
