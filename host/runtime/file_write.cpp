#include "host/file_write.h"

#include <QSaveFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/errors.h"

namespace host {
namespace {

[[noreturn]] void CannotWrite(const std::string& path, const std::string& reason) {
  throw PlatformError(ErrorNumber::kPermissionDenied, "Cannot write '" + path + "': " + reason);
}

// Every byte through the descriptor; false with errno set when the system refuses one.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  // Renaming over a device or FIFO would replace it; following a symbolic link, this looks at
  // what the name finally stands for.
  struct stat target {};
  if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
    CannotWrite(path, S_ISDIR(target.st_mode) ? "it is a directory" : "it is not a regular file");
  }
  QSaveFile file(QString::fromStdString(path));
  // Unbuffered, so that each write below reaches the system and its errno is the reason.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    CannotWrite(path, file.errorString().toStdString());
  }
  if (!WriteAll(file.handle(), bytes)) {
    const std::string reason = std::strerror(errno);
    file.cancelWriting();
    (void)file.commit();  // removes the temporary file, leaving the target as it was
    CannotWrite(path, reason);
  }
  errno = 0;
  if (!file.commit()) {
    // The close or the rename failed; Qt's text is the system's when it has one.
    const int error = errno;
    std::string reason = file.errorString().toStdString();
    if (error != 0 && (reason.empty() || reason == "Unknown error")) reason = std::strerror(error);
    CannotWrite(path, reason);
  }
}

void WriteStandardOutput(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0) {
    const std::string reason = std::strerror(errno);
    std::clearerr(stdout);
    throw PlatformError(ErrorNumber::kPermissionDenied,
                        "Cannot write to standard output: " + reason);
  }
}

void WriteOutput(const std::string& path, std::string_view bytes) {
  if (path == "-") {
    WriteStandardOutput(bytes);
  } else {
    WriteFileAtomically(path, bytes);
  }
}

}  // namespace host
