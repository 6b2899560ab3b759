/*
 * Turns environment variables into paths for the test programs, and hooks the control's
 * registration into GoogleTest's start-up.
 */
#include "test_programs.h"

#include <gtest/gtest.h>

#include "host/registry.h"

namespace scrivet_test {
namespace {

class RegisteredControl : public ::testing::Environment {
 public:
  void SetUp() override { host::RegisterLibrary(BuildDir() + "/lib/libscrivet.so"); }
};

}  // namespace

std::string BuildDir() {
  const QByteArray dir = qgetenv("SCRIVET_BUILD_DIR");
  return dir.isEmpty() ? std::string(SCRIVET_DEFAULT_BUILD_DIR) : dir.toStdString();
}

std::string RegistryFile() {
  return qgetenv("SCRIVET_REGISTRY").toStdString();
}

PrivateRegistry::PrivateRegistry() {
  qputenv("SCRIVET_REGISTRY", dir_.filePath(QStringLiteral("registry.json")).toUtf8());
}

// GoogleTest owns the environment and deletes it; SetUp runs inside RUN_ALL_TESTS, before the
// first test.
void RegisterControlBeforeTests() {
  ::testing::AddGlobalTestEnvironment(new RegisteredControl);
}

}  // namespace scrivet_test
