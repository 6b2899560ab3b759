// The widget tests run inside a QApplication of the test program's own, made before the
// platform is touched, as in any Qt host; the control is registered in a registry of the
// program's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "host/registry.h"
#include "widget_test_env.h"

namespace widget_test {

std::string BuildDir() {
  const QByteArray dir = qgetenv("SCRIVET_BUILD_DIR");
  return dir.isEmpty() ? std::string(SCRIVET_DEFAULT_BUILD_DIR) : dir.toStdString();
}

namespace {
// Registers the control once the tests run (not when they are only listed).
class RegisteredControl : public ::testing::Environment {
 public:
  void SetUp() override { host::RegisterLibrary(BuildDir() + "/lib/libscrivet.so"); }
};
}  // namespace

}  // namespace widget_test

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir registry_dir;
  qputenv("SCRIVET_REGISTRY", registry_dir.filePath(QStringLiteral("registry.json")).toUtf8());
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new widget_test::RegisteredControl);
  return RUN_ALL_TESTS();
}
