// Where the widget tests find the build (the control library, the programs, the plug-in).
#pragma once

#include <string>

namespace widget_test {

std::string BuildDir();

}  // namespace widget_test
