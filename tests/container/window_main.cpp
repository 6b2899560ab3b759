// The window tests run the platform's real form runtime (offscreen unless the environment asks
// otherwise) with the control registered in a registry of this test program's own.
#include <gtest/gtest.h>

#include "host/form_runtime.h"
#include "test_programs.h"
#include "window_test_env.h"

namespace window_test {
namespace {
host::FormApplication* g_application = nullptr;
}  // namespace

host::FormApplication& Application() {
  return *g_application;
}

}  // namespace window_test

int main(int argc, char** argv) {
  scrivet_test::DefaultToOffscreen();
  const scrivet_test::PrivateRegistry registry;
  host::FormApplication application(argc, argv);
  window_test::g_application = &application;
  ::testing::InitGoogleTest(&argc, argv);
  scrivet_test::RegisterControlBeforeTests();
  return RUN_ALL_TESTS();
}
