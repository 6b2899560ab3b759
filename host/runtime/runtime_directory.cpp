#include "runtime/runtime_directory.h"

#include <QByteArray>
#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

namespace host {

void EnsureRuntimeDirectory() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  const QByteArray path =
      QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(::getuid());
  ::mkdir(path.constData(), 0700);
  // Only a folder of our own that nobody else can read is taken, as Qt itself demands.
  struct stat info {};
  if (::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
      (info.st_mode & 0077) == 0) {
    qputenv("XDG_RUNTIME_DIR", path);
  }
}

}  // namespace host
