/*
 * Runs each path through CheckPathIsText before QFileInfo makes it absolute or canonical;
 * CheckFileName stops at the check.
 */
#include "host/paths.h"

#include <QFileInfo>
#include <QString>

#include "common/small_file.h"

namespace host {

std::string AbsolutePath(const std::string& path) {
  CheckPathIsText(path);
  return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

std::string CanonicalPath(const std::string& path) {
  CheckPathIsText(path);
  // Qt resolves symbolic links on disk here, so a path that doesn't exist gives an empty string.
  return QFileInfo(QString::fromStdString(path)).canonicalFilePath().toStdString();
}

void CheckFileName(const std::string& path) {
  CheckPathIsText(path);
}

}  // namespace host
