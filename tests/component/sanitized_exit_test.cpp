// A sanitized build's programs end as any other build's: with their own status and nothing on
// standard error but what they say themselves, which tests compare.
#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include "component_test_env.h"

namespace {

// Pango matches a PDF document's fonts on worker threads, and one still at work when the program
// exits holds fontconfig memory that LeakSanitizer cannot tell from a leak: the test environment
// passes over it, silently. A program that always holds such memory at exit shows it every run.
TEST(SanitizedExit, FontconfigMemoryHeldAtExitIsNoLeakAndNoMessage) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only a build with AddressSanitizer checks for leaks at exit";
#endif
  const component_test::Finished run =
      component_test::RunProgram(QString::fromLocal8Bit(SCRIVET_TEST_FONTCONFIG_HELD), {},
                                 QProcessEnvironment::systemEnvironment());
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.err.toStdString(), "");
}

}  // namespace
