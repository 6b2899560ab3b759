#include "demo_form.h"

#include <limits>
#include <string>
#include <variant>

#include "host/component.h"
#include "host/errors.h"
#include "host/runtime.h"
#include "host/variant.h"

namespace demo {
namespace {

// A late-bound value as a single-precision number; anything else is a type mismatch.
float Single(const host::Variant& value) {
  return std::visit(
      [](const auto& held) -> float {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t> ||
                      std::is_same_v<T, float> || std::is_same_v<T, double>) {
          return static_cast<float>(held);
        } else {
          throw host::PlatformError(host::ErrorNumber::kTypeMismatch, "Type mismatch");
        }
      },
      value);
}

// Sixteen-bit arithmetic: a result outside the range is an overflow, not a wrap.
std::int16_t Checked16(std::int32_t result) {
  if (result < std::numeric_limits<std::int16_t>::min() ||
      result > std::numeric_limits<std::int16_t>::max()) {
    throw host::PlatformError(host::ErrorNumber::kOverflow, "Overflow");
  }
  return static_cast<std::int16_t>(result);
}

std::u16string DecimalText(std::int16_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

void Form1::Form_Load(host::Form& form) {
  host::Dispatch& scrivet1 = form.Controls(u"Scrivet1");
  const float w = form.TextWidth(u"This is a demo!");
  strSampleX = host::NumberText((Single(scrivet1.Get(u"Width")) - w) / 2.0f);
  // Height is read afresh for each text.
  strSampleY = host::NumberText((Single(scrivet1.Get(u"Height")) - 240.0f) / 2.0f);
  strCreditY = host::NumberText(Single(scrivet1.Get(u"Height")) - 600.0f);
}

void Form1::Timer(host::Form& form, std::u16string_view timer) {
  if (timer == u"Timer1") Timer1_Timer(form);
}

void Form1::Timer1_Timer(host::Form& form) {
  intAngle = Checked16(std::int32_t{intAngle} + 20);
  std::u16string caption = u"<t=12><r=900><y=";
  caption += strCreditY;
  caption += u">";
  caption += kCredit;
  caption += u"<r=";
  caption += DecimalText(Checked16(std::int32_t{intAngle} * 10));
  caption += u"><x=";
  caption += strSampleX;
  caption += u"><y=";
  caption += strSampleY;
  caption += u"><w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!";
  form.Controls(u"Scrivet1").Let(u"Caption", caption);
  // The reset follows the assignment, so the caption of that tick carries the rotation 3600.
  if (intAngle == 360) intAngle = 0;
}

}  // namespace demo
