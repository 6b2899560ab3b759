// What the platform's rooms do to a user control that the control itself never does
// (platform-internal): the container sites it, and the windows and pictures of a surface reach
// the surface behind it (its image, change notification).
#pragma once

#include "host/user_control.h"

namespace host {

class ControlHosting {
 public:
  // Called by the container when it places or removes the control.
  static void AttachSite(UserControl& control, Site* site) { control.AttachSite(site); }
  static Surface& SurfaceOf(UserControl& control) { return *control.surface_; }
  static const Surface& SurfaceOf(const UserControl& control) { return *control.surface_; }
};

inline Surface& SurfaceOf(UserControl& control) {
  return ControlHosting::SurfaceOf(control);
}
inline const Surface& SurfaceOf(const UserControl& control) {
  return ControlHosting::SurfaceOf(control);
}

}  // namespace host
