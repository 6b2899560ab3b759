// The widget tests run inside a QApplication of the test program's own, made before the
// platform is touched, as in any Qt host; the control is registered in a registry of the
// program's own.
#include <gtest/gtest.h>

#include <QApplication>

#include "test_programs.h"

int main(int argc, char** argv) {
  scrivet_test::DefaultToOffscreen();
  const scrivet_test::PrivateRegistry registry;
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  scrivet_test::RegisterControlBeforeTests();
  return RUN_ALL_TESTS();
}
