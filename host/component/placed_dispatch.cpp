// Late binding on a placed control: the extender's members first, the control's after.
#include <QString>

#include <array>

#include "component/component_internal.h"
#include "host/container.h"
#include "host/errors.h"
#include "host/message_service.h"

namespace host {
namespace {

// Ids for the container-side members, counting up from 0x80010000, which is -2147418112 as a
// signed id, so kHeight is 0x80010004. They share one id space with the control's own members, and
// these five values win in Get and Let.
enum class ExtenderMember : std::int32_t {
  kName = static_cast<std::int32_t>(0x80010000u),
  kLeft,
  kTop,
  kWidth,
  kHeight,
};

struct ExtenderEntry {
  std::u16string_view name;
  ExtenderMember id;
};
constexpr std::array<ExtenderEntry, 5> kExtender{{
    {u"Name", ExtenderMember::kName},
    {u"Left", ExtenderMember::kLeft},
    {u"Top", ExtenderMember::kTop},
    {u"Width", ExtenderMember::kWidth},
    {u"Height", ExtenderMember::kHeight},
}};

class PlacedDispatch final : public Dispatch {
 public:
  explicit PlacedDispatch(PlacedControl& placed) : placed_(placed) {}

  // An extender name hides a control member of the same name: asking for "width" yields kWidth
  // whatever the control defines. These names resolve even for a control without an instance; any
  // other name then throws from Control().
  std::int32_t GetIDOfName(std::u16string_view name) override {
    for (const ExtenderEntry& entry : kExtender) {
      if (SameNameIgnoringCase(entry.name, name)) {
        return static_cast<std::int32_t>(entry.id);
      }
    }
    return Control().GetIDOfName(name);
  }

  Variant Get(std::int32_t dispid) override {
    const ScopedMessageService boxes(placed_.message_service());
    // The enum has a fixed underlying type, so casting any id to it is well defined. An id that
    // matches no case leaves the switch and goes to the control unchanged.
    switch (static_cast<ExtenderMember>(dispid)) {
      case ExtenderMember::kName:
        return placed_.name();
      case ExtenderMember::kLeft:
        return placed_.Left();
      case ExtenderMember::kTop:
        return placed_.Top();
      case ExtenderMember::kWidth:
        return placed_.Width();
      case ExtenderMember::kHeight:
        return placed_.Height();
    }
    return Control().Get(dispid);
  }

  void Let(std::int32_t dispid, const Variant& value) override {
    const ScopedMessageService boxes(placed_.message_service());
    // The conversion runs before the setter is called, so a value that makes it throw leaves the
    // control untouched.
    const auto single = [&](std::u16string_view name) {
      return std::get<float>(component::ConvertTo(MemberType::kSingle, value, name));
    };
    switch (static_cast<ExtenderMember>(dispid)) {
      case ExtenderMember::kName:
        placed_.SetName(
            std::get<std::u16string>(component::ConvertTo(MemberType::kString, value, u"Name")));
        return;
      // Move takes both coordinates, so the one not being set is read back and passed along.
      case ExtenderMember::kLeft:
        placed_.Move(single(u"Left"), placed_.Top());
        return;
      case ExtenderMember::kTop:
        placed_.Move(placed_.Left(), single(u"Top"));
        return;
      case ExtenderMember::kWidth:
        placed_.SetWidth(single(u"Width"));
        return;
      case ExtenderMember::kHeight:
        placed_.SetHeight(single(u"Height"));
        return;
    }
    Control().Let(dispid, value);
  }

  // Lists the control's own members; the five extender names resolve through GetIDOfName but are
  // not added here.
  std::vector<MemberInfo> Members() override { return Control().Members(); }

  using Dispatch::Get;
  using Dispatch::Let;

 private:
  // Container::Place passes no instance for a control placed by plain reference, which is the null
  // case here.
  Dispatch& Control() {
    ControlInstance* instance = placed_.instance();
    if (instance == nullptr) {
      throw PlatformError(ErrorNumber::kNoSuchMember,
                          "Object doesn't support this property or method: the control " +
                              ToQString(placed_.name()).toStdString() +
                              " was not created through the registry");
    }
    return instance->dispatch();
  }

  PlacedControl& placed_;
};

}  // namespace

// The result holds a reference, so placed must outlive it.
std::unique_ptr<Dispatch> LateBound(PlacedControl& placed) {
  return std::make_unique<PlacedDispatch>(placed);
}

}  // namespace host
