// The main of every headless test program: the surface paints with real fonts and pictures decode
// through Qt's image plug-ins, which needs a GUI application.
// A program with a main of its own (a window, a widget host) links this library all the same and
// keeps its own.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "test_programs.h"

int main(int argc, char** argv) {
  scrivet_test::DefaultToOffscreen();
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
