// The window tests' one graphical application.
#pragma once

#include "host/form_runtime.h"

namespace window_test {

host::FormApplication& Application();

}  // namespace window_test
