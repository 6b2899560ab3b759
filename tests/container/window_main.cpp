// The window tests run the platform's real form runtime (offscreen unless the environment asks
// otherwise) with the control registered in a registry of this test program's own.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "host/form_runtime.h"
#include "host/registry.h"
#include "window_test_env.h"

namespace window_test {
namespace {
host::FormApplication* g_application = nullptr;

class RegisteredControl : public ::testing::Environment {
 public:
  void SetUp() override {
    const QByteArray dir = qgetenv("SCRIVET_BUILD_DIR");
    const std::string build =
        dir.isEmpty() ? std::string(SCRIVET_DEFAULT_BUILD_DIR) : dir.toStdString();
    host::RegisterLibrary(build + "/lib/libscrivet.so");
  }
};
}  // namespace

host::FormApplication& Application() {
  return *g_application;
}

}  // namespace window_test

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Other test programs run at the same time: this one keeps a registry of its own.
  QTemporaryDir registry_dir;
  qputenv("SCRIVET_REGISTRY", registry_dir.filePath(QStringLiteral("registry.json")).toUtf8());
  host::FormApplication application(argc, argv);
  window_test::g_application = &application;
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new window_test::RegisteredControl);
  return RUN_ALL_TESTS();
}
