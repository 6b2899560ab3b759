// Running the built tools as a user's shell would: a registry of the test's own and no display.
#pragma once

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

}  // namespace component_test
