/*
 * Opens a file, proves it regular and reads it within bounds, reporting each refusal as a
 * FileError. The constructor checks the name, opens without waiting, then tests the kind and
 * records the size. ReadAll and ReadAt measure their requests against that size, yet also cope
 * with a file that changes afterwards. Both read at explicit offsets, so they share no file
 * position and may be called in any order.
 */
#include "runtime/regular_file.h"

#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

// The reason is left out for a missing file and a bad name, whose messages already say everything.
std::string Describe(ErrorNumber number, const std::string& path, const std::string& reason) {
  if (number == ErrorNumber::kFileNotFound) {
    return QStringLiteral("File not found: '%1'").arg(PathText(path)).toStdString();
  }
  if (number == ErrorNumber::kBadFileName) {
    return QStringLiteral("The file name '%1' is not valid UTF-8")
        .arg(PathText(path))
        .toStdString();
  }
  return QStringLiteral("Cannot read '%1': %2")
      .arg(PathText(path), QString::fromStdString(reason))
      .toStdString();
}

// An empty result means a regular file; callers test for that.
std::string KindReason(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode)) return "it is a character device, not a regular file";
  if (S_ISBLK(mode)) return "it is a block device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return S_ISREG(mode) ? std::string() : "it is not a regular file";
}

[[noreturn]] void SystemFailure(const std::string& path, int error) {
  throw FileError(ErrorNumber::kPermissionDenied, path, std::strerror(error));
}

}  // namespace

// The base is built first, so Describe still sees both strings before they are moved from.
FileError::FileError(ErrorNumber number, std::string path, std::string reason)
    : PlatformError(number, Describe(number, path, reason)),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

QString PathText(const std::string& path) {
  return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

void CheckPathIsText(const std::string& path) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // decode() is lazy: making the QString runs it, so hasError() must come after. Being stateless,
  // the decoder also counts a sequence cut off at the end as an error.
  const QString text = decoder.decode(QByteArrayView(path.data(), qsizetype(path.size())));
  if (decoder.hasError()) {
    throw FileError(ErrorNumber::kBadFileName, path, "its name is not valid UTF-8");
  }
}

std::string NotRegularReason(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return KindReason(info.st_mode);
}

RegularFile::RegularFile(const std::string& path) : path_(path) {
  CheckPathIsText(path);
  // O_NONBLOCK: opening a FIFO or a terminal for reading would otherwise wait for a writer.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    // Kept now, since the stat in NotRegularReason may overwrite errno.
    const int error = errno;
    if (error == ENOENT) throw FileError(ErrorNumber::kFileNotFound, path, "it does not exist");
    // A socket cannot be opened at all (ENXIO); say what it is rather than the system's words.
    const std::string kind = NotRegularReason(path);
    // Empty for a regular file, say one without read permission, or when stat fails; the system's
    // error is then reported.
    if (!kind.empty()) throw FileError(ErrorNumber::kInvalidFileFormat, path, kind);
    SystemFailure(path, error);
  }
  struct stat info {};
  std::string refused;
  // Asks the descriptor, not the path, which may name another file by now.
  if (::fstat(fd_, &info) != 0) {
    refused = std::strerror(errno);
  } else {
    refused = KindReason(info.st_mode);
  }
  // A constructor that throws gets no destructor call, so the descriptor is closed by hand.
  if (!refused.empty()) {
    ::close(fd_);
    throw FileError(ErrorNumber::kInvalidFileFormat, path, refused);
  }
  size_ = info.st_size;
}

RegularFile::~RegularFile() {
  ::close(fd_);
}

QByteArray RegularFile::ReadAll(qint64 limit) const {
  const auto too_large = [&] {
    return FileError(ErrorNumber::kInvalidFileFormat, path_,
                     "it is larger than " + SizeText(limit));
  };
  if (size_ > limit) throw too_large();
  // One byte more than the limit tells a file that grew past it since it was measured.
  QByteArray bytes(std::min(size_, limit) + 1, Qt::Uninitialized);
  qint64 filled = 0;
  for (;;) {
    // A full buffer means the file outgrew its measured size. With size 40 and limit 100 the
    // buffer goes from 41 to 82 to 101 bytes; filling the last proves the limit passed.
    if (filled == bytes.size()) {
      if (filled > limit) throw too_large();
      bytes.resize(std::min(bytes.size() * 2, limit + 1));
    }
    const ssize_t got = ::pread(fd_, bytes.data() + filled, bytes.size() - filled, filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) SystemFailure(path_, errno);
    // The end of the file; one that shrank gives just the bytes it still has.
    if (got == 0) break;
    filled += got;
  }
  if (filled > limit) throw too_large();
  bytes.truncate(filled);
  return bytes;
}

QByteArray RegularFile::ReadAt(qint64 offset, qint64 length) const {
  // Subtracting avoids the overflow that offset + length could cause: at size 100, offset 90
  // leaves 10, so a length of 20 is refused.
  if (offset < 0 || length < 0 || offset > size_ || length > size_ - offset) {
    throw FileError(ErrorNumber::kInvalidFileFormat, path_, "the file is cut off");
  }
  QByteArray bytes(length, Qt::Uninitialized);
  qint64 filled = 0;
  while (filled < length) {
    const ssize_t got = ::pread(fd_, bytes.data() + filled, length - filled, offset + filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) SystemFailure(path_, errno);
    // The range fitted when measured, so the file has shrunk since.
    if (got == 0) throw FileError(ErrorNumber::kInvalidFileFormat, path_, "the file is cut off");
    filled += got;
  }
  return bytes;
}

QByteArray ReadRegularFile(const std::string& path, qint64 limit) {
  return RegularFile(path).ReadAll(limit);
}

std::string SizeText(qint64 bytes) {
  constexpr qint64 kMegabyte = 1024 * 1024;
  // Only whole megabytes are shortened, so no limit is rounded: 1572864 stays "1572864 bytes".
  if (bytes % kMegabyte == 0) return std::to_string(bytes / kMegabyte) + " MB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace host
