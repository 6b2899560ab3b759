// The demonstration caption's runs as the control paints them in one pass, straight through the
// surface and the graphics calls: per run a font is made and selected, the run printed, the pen
// moved along the rotated baseline, and the font released.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "host/gdi.h"
#include "host/runtime.h"
#include "host/user_control.h"

namespace scrivet_bench {

// The control's surface in pixels, and the demonstration's turns.
inline constexpr int kWidth = 320;
inline constexpr int kHeight = 240;
inline constexpr double kTwipsPerPixel = 15.0;
inline constexpr int kAngles = 18;  // the demonstration's escapements 200, 400, ... 3600
inline constexpr double kRadiansPerDegree = 0.017453292519944444;

struct DemoRun {
  std::u16string_view text;
  int weight;
  int italic;
  int underline;
};

// "This is a demo!" as the caption's tags cut it: weight 700 for "This", italics for "is", an
// underline for "a"; "demo!" in QBColor 13.
inline constexpr DemoRun kSampleRuns[] = {
    {u"This", 700, 0, 0}, {u" ", 400, 0, 0}, {u"is", 400, -1, 0},  {u" ", 400, 0, 0},
    {u"a", 400, 0, -1},   {u" ", 400, 0, 0}, {u"demo!", 400, 0, 0}};

inline void PrintRun(host::UserControl& control, std::u16string_view text, int escapement,
                     int weight, int italic, int underline, double& line_start_x) {
  const std::int32_t height = -host::MulDiv(10, host::GetDeviceCaps(control.hDC(), 90), 72);
  const host::Hfont font = host::CreateFontA(height, 0, escapement, 0, weight, italic, underline, 0,
                                             1, 7, 16, 2, 0, "Arial");
  host::SelectObject(control.hDC(), font);
  control.Print(text);
  if (escapement != 0) {
    const double a = escapement / 10.0 * 0.017453292519944444;
    const double w = control.TextWidth(text);
    control.SetCurrentX(static_cast<float>(w * std::cos(a) + line_start_x));
    control.SetCurrentY(static_cast<float>(control.CurrentY() - w * std::sin(a)));
    line_start_x = std::nearbyint(control.CurrentX());
  }
  host::DeleteObject(font);
}

// One pass of the caption at `escapement`, with the sample line repeated `repeats` times.
inline void PaintDemoPass(host::UserControl& control, int escapement, int repeats = 1) {
  control.Cls();
  control.SetForeColor(12);
  control.SetCurrentX(0);
  control.SetCurrentY(0);
  double line_start_x = 0;
  PrintRun(control, u"", 0, 400, 0, 0, line_start_x);  // the run before the first tag
  control.SetCurrentY(3000);
  PrintRun(control, u"Made with the Scrivet control", 900, 400, 0, 0, line_start_x);
  for (int r = 0; r < repeats; ++r) {
    control.SetForeColor(12);
    line_start_x = 1537.5;
    control.SetCurrentX(1537.5f);
    control.SetCurrentY(1680);
    for (const DemoRun& run : kSampleRuns) {
      if (run.text == u"demo!") control.SetForeColor(host::QBColor(13));
      PrintRun(control, run.text, escapement, run.weight, run.italic, run.underline, line_start_x);
    }
  }
}

}  // namespace scrivet_bench
