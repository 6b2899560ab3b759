// Form1, the demonstration window: when it loads it works out where the sample line stands,
// and every tick of Timer1 assigns Scrivet1 a caption with the sample line turned a further
// 20 degrees beside an upright credit line. Form1 reaches its control only by late binding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/form_runtime.h"

namespace demo {

// The credit line, painted upright near the left edge.
inline constexpr std::u16string_view kCredit = u"Made with the Scrivet control";

class Form1 : public host::FormProgram {
 public:
  void Form_Load(host::Form& form) override;
  void Timer(host::Form& form, std::u16string_view timer) override;

  // What Load worked out, as the decimal texts the caption carries.
  const std::u16string& SampleX() const { return strSampleX; }
  const std::u16string& SampleY() const { return strSampleY; }
  const std::u16string& CreditY() const { return strCreditY; }
  std::int16_t Angle() const { return intAngle; }

 private:
  void Timer1_Timer(host::Form& form);

  std::u16string strSampleX;
  std::u16string strSampleY;
  std::u16string strCreditY;
  std::int16_t intAngle = 0;
};

}  // namespace demo
