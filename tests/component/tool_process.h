// Running the built tools as a user's shell would: a private registry, no display, optional
// standard input and a file size limit for the child alone.
#pragma once

#include <sys/resource.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace component_test {

struct Finished {
  int status;  // -1 when the tool did not finish or ended by a signal
  QString out;
  QString err;
  QByteArray raw_out;  // standard output as bytes, for pictures and U+0000
};

struct ToolInput {
  QByteArray standard_input;
  long file_size_limit = -1;  // bytes (RLIMIT_FSIZE); -1 for none
};

inline Finished RunTool(const char* program, const QStringList& args, const QString& registry,
                        const ToolInput& input = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("SCRIVET_REGISTRY", registry);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(env);
  if (input.file_size_limit >= 0) {
    const long limit = input.file_size_limit;
    process.setChildProcessModifier([limit] {
      const rlimit bound{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      setrlimit(RLIMIT_FSIZE, &bound);
    });
  }
  process.start(QString::fromLocal8Bit(program), args);
  if (!process.waitForStarted(10000)) return {-1, {}, "did not start", {}};
  process.write(input.standard_input);
  process.closeWriteChannel();
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return {-1, {}, "did not finish", {}};
  }
  const QByteArray out = process.readAllStandardOutput();
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(out), QString::fromUtf8(process.readAllStandardError()), out};
}

}  // namespace component_test
