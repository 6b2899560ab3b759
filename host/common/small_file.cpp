#include "common/small_file.h"

#include <QFile>
#include <QFileInfo>

#include "host/errors.h"

namespace host {

SmallFile ReadSmallFile(const QString& path, qint64 max_bytes) {
  SmallFile file;
  const QFileInfo info(path);
  if (!info.exists()) return file;
  if (info.isDir()) {
    file.outcome = SmallFile::Outcome::kFolder;
    return file;
  }
  if (info.size() > max_bytes) {
    file.outcome = SmallFile::Outcome::kTooLarge;
    return file;
  }
  QFile input(path);
  if (!input.open(QIODevice::ReadOnly)) {
    file.outcome = SmallFile::Outcome::kUnreadable;
    file.error = input.errorString();
    return file;
  }
  // The file may have grown since it was measured: never more than the limit and one byte.
  file.bytes = input.read(max_bytes + 1);
  if (file.bytes.size() > max_bytes) {
    file.bytes.clear();
    file.outcome = SmallFile::Outcome::kTooLarge;
    return file;
  }
  file.outcome = SmallFile::Outcome::kRead;
  return file;
}

void RaiseFileNotFound(const QString& path) {
  throw PlatformError(ErrorNumber::kFileNotFound,
                      QStringLiteral("File not found: '%1'").arg(path).toStdString());
}

}  // namespace host
