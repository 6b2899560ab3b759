// The main of every headless test program: the surface paints with real fonts and pictures decode
// through Qt's image plug-ins, which needs a GUI application. Tests are headless: offscreen unless
// the environment asks otherwise (test discovery runs the program without the test environment).
// A program with a main of its own (a window, a widget host) links this library all the same and
// keeps its own.
#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
