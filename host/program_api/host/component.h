// The in-process component protocol: creating a control by its programmatic identifier through
// the registry, and calling its members by late binding.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <vector>

#include "host/export.h"
#include "host/module.h"
#include "host/user_control.h"
#include "host/variant.h"

namespace host {

// What a host may show of one member of an object's default interface, from its type
// information: the type as the type library names it, the help string, and for an enumeration
// its names with their values.
struct MemberInfo {
  std::u16string name;
  MemberType type;
  std::string type_name;
  std::string help;
  std::vector<std::pair<std::u16string, std::int32_t>> names;
};

// Late binding on one object. Names compare case-insensitively. Unknown names and values that
// do not convert to the member's type raise PlatformError for the caller; errors inside the
// member stay the control's own reports.
class SCRIVET_PLATFORM_EXPORT Dispatch {
 public:
  virtual ~Dispatch() = default;
  virtual std::int32_t GetIDOfName(std::u16string_view name) = 0;
  virtual Variant Get(std::int32_t dispid) = 0;
  virtual void Let(std::int32_t dispid, const Variant& value) = 0;
  // The members in the order of the type information; empty for an object without it.
  virtual std::vector<MemberInfo> Members() { return {}; }

  Variant Get(std::u16string_view name) { return Get(GetIDOfName(name)); }
  void Let(std::u16string_view name, const Variant& value) { Let(GetIDOfName(name), value); }
};

// A control created from a registered library; keeps the library loaded while it lives.
class SCRIVET_PLATFORM_EXPORT ControlInstance {
 public:
  virtual ~ControlInstance() = default;
  virtual UserControl& control() = 0;
  // The control's own members (its default interface).
  virtual Dispatch& dispatch() = 0;
};

// Creates the control registered under the programmatic identifier (for instance
// "Scrivet_Control_Demo.Scrivet"). Raises PlatformError with a clear description when the
// identifier is not registered or its library is missing, foreign or lacks the exports.
SCRIVET_PLATFORM_EXPORT std::unique_ptr<ControlInstance> CreateControl(std::u16string_view progid);

class PlacedControl;  // container.h

// Late binding on a placed control: the extender's members answer first (Name, and Left, Top,
// Width and Height as single-precision twips), then the control's own members. The object
// refers to the placed control and must not outlive it.
SCRIVET_PLATFORM_EXPORT std::unique_ptr<Dispatch> LateBound(PlacedControl& placed);

}  // namespace host
