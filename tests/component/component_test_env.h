// What the component tests share: where the built library and tools are, and a registry of
// the test's own in a temporary folder.
#pragma once

#include <sys/resource.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

#include "host/errors.h"

namespace component_test {

inline const std::string kLibrary = SCRIVET_LIBRARY;
inline const std::string kNoExports = SCRIVET_NO_EXPORTS_LIBRARY;
inline const std::string kResourceDir = SCRIVET_RESOURCE_DIR;

// Points SCRIVET_REGISTRY at a file in a fresh temporary folder while it lives.
class TempRegistry {
 public:
  TempRegistry() : previous_(qgetenv("SCRIVET_REGISTRY")) {
    qputenv("SCRIVET_REGISTRY", QFile::encodeName(path()));
  }
  ~TempRegistry() { qputenv("SCRIVET_REGISTRY", previous_); }
  QString path() const { return dir_.filePath(QStringLiteral("registry.json")); }
  QString folder() const { return dir_.path(); }
  void Write(const QByteArray& text) const {
    QFile file(path());
    file.open(QIODevice::WriteOnly);
    file.write(text);
  }
  QByteArray Read() const {
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private:
  QTemporaryDir dir_;
  QByteArray previous_;
};

// The description of the PlatformError the call raises, or "" when it raises none.
template <typename Call>
std::string ErrorOf(Call&& call) {
  try {
    call();
  } catch (const host::PlatformError& error) {
    return error.what();
  }
  return "";
}

// How a program run by Run ended: its exit status (-1 when it was killed or crashed) and what
// it wrote.
struct Finished {
  int status;
  QString out;
  QString err;
  QByteArray raw_out;  // standard output as bytes, for pictures and U+0000
};

// What a program is given besides its arguments: standard input, and a file size limit for the
// child alone (RLIMIT_FSIZE, in bytes; -1 for none) to fail its writes as a full disk would.
struct ProgramInput {
  QByteArray standard_input;
  long file_size_limit = -1;
};

// Runs the program in the environment given, killing it when it has not finished in time (a
// program that hangs on a file must fail the test, not stall it).
inline Finished RunProgram(const QString& program, const QStringList& args,
                           const QProcessEnvironment& env, int timeout_ms = 20000,
                           const ProgramInput& input = {}) {
  QProcess process;
  process.setProcessEnvironment(env);
  if (input.file_size_limit >= 0) {
    const auto limit = static_cast<rlim_t>(input.file_size_limit);
    process.setChildProcessModifier([limit] {
      const rlimit bound{limit, limit};
      setrlimit(RLIMIT_FSIZE, &bound);
    });
  }
  process.start(program, args);
  process.write(input.standard_input);
  process.closeWriteChannel();
  if (!process.waitForFinished(timeout_ms)) {
    process.kill();
    process.waitForFinished();
    return {-1, {}, QStringLiteral("did not finish in %1 ms").arg(timeout_ms), {}};
  }
  const QByteArray out = process.readAllStandardOutput();
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(out), QString::fromUtf8(process.readAllStandardError()), out};
}

}  // namespace component_test
