// The surface's events, passed on to the host as the control's own, and the fixed size.
#include <array>

#include "member_frame.h"
#include "scrivet.h"

namespace scrivet {
namespace {

// The surface's own arguments go to the host by reference, so a handler that assigns to one
// assigns to the surface's.
void RaiseMouseEvent(Scrivet& control, Member member, std::u16string_view event,
                     std::int16_t& Button, std::int16_t& Shift, float& X, float& Y) {
  RunMember(control, member, [&] {
    const std::array<host::ByRef, 4> args{&Button, &Shift, &X, &Y};
    control.RaiseEvent(event, args);
  });
}

}  // namespace

void Scrivet::UserControl_Click() {
  RunMember(*this, Member::kClick, [&] { RaiseEvent(u"Click", {}); });
}

void Scrivet::UserControl_DblClick() {
  RunMember(*this, Member::kDblClick, [&] { RaiseEvent(u"DblClick", {}); });
}

void Scrivet::UserControl_MouseDown(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y) {
  RaiseMouseEvent(*this, Member::kMouseDown, u"MouseDown", Button, Shift, X, Y);
}

void Scrivet::UserControl_MouseUp(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y) {
  RaiseMouseEvent(*this, Member::kMouseUp, u"MouseUp", Button, Shift, X, Y);
}

void Scrivet::UserControl_MouseMove(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y) {
  RaiseMouseEvent(*this, Member::kMouseMove, u"MouseMove", Button, Shift, X, Y);
}

void Scrivet::UserControl_Resize() {
  // The control keeps one size. Setting it raises Resize again, which then changes nothing,
  // so the chain ends. A container that refuses the size is not reported to.
  RunGuarded(
      [&] {
        SetWidth(4800.0F);
        SetHeight(3600.0F);
      },
      [] {});
}

}  // namespace scrivet
