// What the test programs share beyond their main: where the build is, a registry of the
// program's own, and the build's control registered in it.
#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

#include <string>

namespace scrivet_test {

// Tests are headless: offscreen unless the environment asks otherwise (test discovery runs the
// program without the test environment).
inline void DefaultToOffscreen() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// $SCRIVET_BUILD_DIR, else the build the program was made in.
std::string BuildDir();

// The registry file the program uses: $SCRIVET_REGISTRY.
std::string RegistryFile();

// A registry of the program's own while it lives (SCRIVET_REGISTRY points into a temporary
// folder): other test programs run at the same time and register and unregister in theirs.
class PrivateRegistry {
 public:
  PrivateRegistry();

 private:
  QTemporaryDir dir_;
};

// Registers the build's control library once the tests run, not when they are only listed.
// Call after InitGoogleTest.
void RegisterControlBeforeTests();

}  // namespace scrivet_test
