// Where the demo's tests find the build (the control library and the programs).
#pragma once

#include <string>

#include "host/form_runtime.h"

namespace demo_test {

std::string BuildDir();
// This test program's own registry, in which the control is registered.
std::string RegistryFile();
// The test program's one graphical application.
host::FormApplication& Application();

}  // namespace demo_test
