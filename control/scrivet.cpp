// The properties of the dispatch interface. Every Let runs the same steps in the same order:
// store, report the change, the property's own rule, re-render. No Let checks or compares its
// argument: assigning the current value again repeats every step.
#include "scrivet.h"

#include <limits>

#include "host/errors.h"
#include "member_frame.h"

namespace scrivet {

std::int32_t Scrivet::DrawX() {
  std::int32_t result = 0;
  RunMember(*this, Member::kDrawX, [&] { result = intDrawX; });
  return result;
}

void Scrivet::LetDrawX(std::int32_t intNewValue) {
  RunMember(*this, Member::kDrawX, [&] {
    intDrawX = intNewValue;
    PropertyChanged(u"DrawX");
    ReRender();
  });
}

std::int32_t Scrivet::DrawY() {
  std::int32_t result = 0;
  RunMember(*this, Member::kDrawY, [&] { result = intDrawY; });
  return result;
}

void Scrivet::LetDrawY(std::int32_t intNewValue) {
  RunMember(*this, Member::kDrawY, [&] {
    intDrawY = intNewValue;
    PropertyChanged(u"DrawY");
    ReRender();
  });
}

host::OleColor Scrivet::BackColor() {
  host::OleColor result = 0;
  RunMember(*this, Member::kBackColor, [&] { result = UserControl::BackColor(); });
  return result;
}

void Scrivet::LetBackColor(host::OleColor vNewValue) {
  RunMember(*this, Member::kBackColor, [&] {
    SetBackColor(vNewValue);
    PropertyChanged(u"BackColor");
    ReRender();
  });
}

host::OleColor Scrivet::ForeColor() {
  host::OleColor result = 0;
  RunMember(*this, Member::kForeColor, [&] { result = UserControl::ForeColor(); });
  return result;
}

void Scrivet::LetForeColor(host::OleColor vNewValue) {
  RunMember(*this, Member::kForeColor, [&] {
    SetForeColor(vNewValue);
    PropertyChanged(u"ForeColor");
    // A colour tag of the running pass sent this colour: the pass paints on with it, and a
    // render started here would run inside that pass.
    if (bColorTag == host::kTrue) {
      bColorTag = host::kFalse;
      return;
    }
    ReRender();
  });
}

std::int16_t Scrivet::Rotate() {
  std::int16_t result = 0;
  RunMember(*this, Member::kRotate, [&] { result = intRotate; });
  return result;
}

void Scrivet::LetRotate(std::int16_t intNewValue) {
  RunMember(*this, Member::kRotate, [&] {
    intRotate = intNewValue;
    PropertyChanged(u"Rotate");
    // Rotated text is not wrapped; turning it back level restores the wrapping last asked for.
    if (intNewValue != 0) {
      bWrapText = host::kFalse;
    } else if (bWrapRequested == host::kTrue) {
      bWrapText = host::kTrue;
    }
    ReRender();
  });
}

std::int32_t Scrivet::BorderStyle() {
  std::int32_t result = 0;
  RunMember(*this, Member::kBorderStyle, [&] { result = UserControl::BorderStyle(); });
  return result;
}

void Scrivet::LetBorderStyle(std::int32_t vNewValue) {
  RunMember(*this, Member::kBorderStyle, [&] {
    if (vNewValue < std::numeric_limits<std::int16_t>::min() ||
        vNewValue > std::numeric_limits<std::int16_t>::max()) {
      throw host::PlatformError(host::ErrorNumber::kOverflow, "Overflow");
    }
    SetBorderStyle(static_cast<std::int16_t>(vNewValue));
    // The border is drawn by the surface and is no part of the caption: no re-render.
    PropertyChanged(u"BorderStyle");
  });
}

bool Scrivet::WrapText() {
  bool result = false;
  RunMember(*this, Member::kWrapText, [&] { result = bWrapText == host::kTrue; });
  return result;
}

void Scrivet::LetWrapText(bool bNewValue) {
  RunMember(*this, Member::kWrapText, [&] {
    bWrapText = host::ToFlag(bNewValue);
    PropertyChanged(u"WrapText");
    bWrapRequested = host::ToFlag(bNewValue);
    ReRender();
  });
}

}  // namespace scrivet
