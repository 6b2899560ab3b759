// What the component tests share: where the built library and tools are, and a registry of
// the test's own in a temporary folder.
#pragma once

#include <QByteArray>
#include <QFile>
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

}  // namespace component_test
