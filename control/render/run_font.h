// The run font: a font object made for one run, selected into the surface's device context and
// released when the guard leaves scope, so that every path out of an iteration of the render
// pass releases it. The previous selection is not restored: once its font is released the
// surface paints with its own font description, and the pass selects the next run font before
// it paints or measures again.
#pragma once

#include "host/gdi.h"
#include "host/user_control.h"

namespace scrivet::render {

class RunFont {
 public:
  // Adopts `font` (even 0: a font that could not be made is selected and released all the
  // same, to no effect) and selects it into the control's device context.
  RunFont(const host::UserControl& control, host::Hfont font) : font_(font) {
    try {
      host::SelectObject(control.hDC(), font_);
    } catch (...) {
      host::DeleteObject(font_);
      throw;
    }
  }
  ~RunFont() {
    try {
      host::DeleteObject(font_);
    } catch (...) {
    }
  }
  RunFont(const RunFont&) = delete;
  RunFont& operator=(const RunFont&) = delete;

 private:
  host::Hfont font_;
};

}  // namespace scrivet::render
