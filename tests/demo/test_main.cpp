// Form1 runs on the platform's real form runtime (offscreen unless the environment asks
// otherwise), with the control registered in a registry of this test program's own.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "demo_test_env.h"
#include "host/form_runtime.h"
#include "host/registry.h"

namespace demo_test {

std::string BuildDir() {
  const QByteArray dir = qgetenv("SCRIVET_BUILD_DIR");
  return dir.isEmpty() ? std::string(SCRIVET_DEFAULT_BUILD_DIR) : dir.toStdString();
}

std::string RegistryFile() {
  return qgetenv("SCRIVET_REGISTRY").toStdString();
}

namespace {
host::FormApplication* g_application = nullptr;

// Registers the control once the tests run (not when they are only listed).
class RegisteredControl : public ::testing::Environment {
 public:
  void SetUp() override { host::RegisterLibrary(BuildDir() + "/lib/libscrivet.so"); }
};
}  // namespace

host::FormApplication& Application() {
  return *g_application;
}

}  // namespace demo_test

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Other test programs run at the same time: this one keeps a registry of its own.
  QTemporaryDir registry_dir;
  qputenv("SCRIVET_REGISTRY", registry_dir.filePath(QStringLiteral("registry.json")).toUtf8());
  host::FormApplication application(argc, argv);
  demo_test::g_application = &application;
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new demo_test::RegisteredControl);
  return RUN_ALL_TESTS();
}
