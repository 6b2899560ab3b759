// Running the built tools as a user's shell would: a registry of the test's own and no display.
#pragma once

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "component_test_env.h"

namespace component_test {

inline QProcessEnvironment ToolEnvironment(const QString& registry) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("SCRIVET_REGISTRY", registry);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  return env;
}

inline Finished RunTool(const char* program, const QStringList& args, const QString& registry,
                        const ProgramInput& input = {}) {
  return RunProgram(QString::fromLocal8Bit(program), args, ToolEnvironment(registry), 60000, input);
}

// A test of the built tools with the control registered in a registry of the test's own.
class RegisteredToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Finished registered =
        RunTool(SCRIVET_REGISTER, {QString::fromStdString(kLibrary)}, registry_.path());
    ASSERT_EQ(registered.status, 0) << registered.err.toStdString();
  }

  TempRegistry registry_;
};

}  // namespace component_test
