/*
 * Gives callers a file's bytes or an open descriptor, or throws. Both functions test the outcome
 * first and pass anything but kRead to CannotRead. That function picks the error number and never
 * returns.
 */
#include "host/file_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/small_file.h"
#include "host/errors.h"

namespace host {
namespace {

[[noreturn]] void CannotRead(const std::string& path, SmallFile::Outcome outcome,
                             const QString& why) {
  switch (outcome) {
    case SmallFile::Outcome::kMissing:
      RaiseFileNotFound(PathText(path));
    case SmallFile::Outcome::kBadName:
      // Raises its own error for a name that is not UTF-8; should the name pass, the general error
      // below is thrown.
      CheckPathIsText(path);
      break;
    case SmallFile::Outcome::kTooLarge:
      throw PlatformError(
          ErrorNumber::kInvalidFileFormat,
          "Cannot read '" + PathText(path).toStdString() + "': " + why.toStdString());
    default:
      break;
  }
  throw PlatformError(ErrorNumber::kPermissionDenied,
                      "Cannot read '" + PathText(path).toStdString() + "': " + why.toStdString());
}

}  // namespace

std::string ReadInputFile(const std::string& path, std::size_t max_bytes) {
  const SmallFile read = ReadSmallFile(path, static_cast<qint64>(max_bytes));
  if (read.outcome != SmallFile::Outcome::kRead) CannotRead(path, read.outcome, read.error);
  return read.bytes.toStdString();
}

int OpenInputFile(const std::string& path) {
  const RegularFile file(path);
  if (file.outcome() != SmallFile::Outcome::kRead) CannotRead(path, file.outcome(), file.error());
  // A descriptor of the caller's own, in blocking mode again: only the open had to not wait.
  const int fd = ::fcntl(file.descriptor(), F_DUPFD_CLOEXEC, 0);
  // Status flags belong to the open file, which both descriptors share, so this clears O_NONBLOCK
  // for the two of them.
  if (fd < 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    // Saved before close(), which may overwrite errno.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    CannotRead(path, SmallFile::Outcome::kUnreadable, QString::fromLocal8Bit(std::strerror(error)));
  }
  return fd;
}

}  // namespace host
