#include "common/small_file.h"

#include <QFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/errors.h"

namespace host {
namespace {

using Outcome = SmallFile::Outcome;

// What a file that is not regular is, or nothing for a regular one.
std::optional<std::pair<Outcome, QString>> NotRegular(mode_t mode) {
  const auto not_regular = [](const char* kind) {
    return std::pair{Outcome::kNotRegular,
                     QStringLiteral("it is a %1, not a regular file").arg(QLatin1String(kind))};
  };
  if (S_ISREG(mode)) return std::nullopt;
  if (S_ISDIR(mode)) return std::pair{Outcome::kFolder, QStringLiteral("it is a folder")};
  if (S_ISFIFO(mode)) return not_regular("FIFO");
  if (S_ISCHR(mode)) return not_regular("character device");
  if (S_ISBLK(mode)) return not_regular("block device");
  if (S_ISSOCK(mode)) return not_regular("socket");
  return not_regular("special file");
}

QString SizeText(qint64 bytes) {
  constexpr qint64 kMegabyte = 1024 * 1024;
  if (bytes % kMegabyte == 0) return QStringLiteral("%1 MB").arg(bytes / kMegabyte);
  return QStringLiteral("%1 bytes").arg(bytes);
}

// Reads into bytes from offset until it is full or the file ends; how many bytes it read, or -1
// with errno set.
qint64 ReadFrom(int fd, QByteArray& bytes, qint64 filled, qint64 offset) {
  while (filled < bytes.size()) {
    const ssize_t got = ::pread(fd, bytes.data() + filled, bytes.size() - filled, offset + filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    filled += got;
  }
  return filled;
}

}  // namespace

RegularFile::RegularFile(const std::string& path) {
  if (const auto fault = NameFault(path)) {
    outcome_ = Outcome::kBadName;
    error_ = QStringLiteral("its name ") + *fault;
    return;
  }
  // O_NONBLOCK: opening a FIFO or a terminal for reading would otherwise wait for a writer.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat info {};
  if (fd_ < 0) {
    const int error = errno;
    if (error == ENOENT) {
      error_ = QStringLiteral("the file does not exist");
      return;
    }
    // A socket cannot be opened at all (ENXIO): say what it is rather than the system's words.
    const auto kind = ::stat(path.c_str(), &info) == 0 ? NotRegular(info.st_mode) : std::nullopt;
    outcome_ = kind ? kind->first : Outcome::kUnreadable;
    error_ = kind ? kind->second : QString::fromLocal8Bit(std::strerror(error));
    return;
  }
  if (::fstat(fd_, &info) != 0) {
    outcome_ = Outcome::kUnreadable;
    error_ = QString::fromLocal8Bit(std::strerror(errno));
  } else if (const auto kind = NotRegular(info.st_mode)) {
    std::tie(outcome_, error_) = *kind;
  } else {
    outcome_ = Outcome::kRead;
    size_ = info.st_size;
    return;
  }
  ::close(fd_);
  fd_ = -1;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<QByteArray> RegularFile::ReadAt(qint64 offset, qint64 length) const {
  if (fd_ < 0 || offset < 0 || length < 0 || offset > size_ || length > size_ - offset) {
    return std::nullopt;
  }
  QByteArray bytes(length, Qt::Uninitialized);
  if (ReadFrom(fd_, bytes, 0, offset) != length) return std::nullopt;
  return bytes;
}

SmallFile RegularFile::ReadAll(qint64 max_bytes) const {
  SmallFile read;
  read.outcome = outcome_;
  read.error = error_;
  if (outcome_ != Outcome::kRead) return read;
  const auto too_large = [&] {
    read.outcome = Outcome::kTooLarge;
    read.error = QStringLiteral("it is larger than %1").arg(SizeText(max_bytes));
    return read;
  };
  if (size_ > max_bytes) return too_large();
  // Room for one byte more than the limit tells a file that grew past it since it was measured.
  read.bytes = QByteArray(std::min(size_, max_bytes) + 1, Qt::Uninitialized);
  qint64 filled = 0;
  for (;;) {
    filled = ReadFrom(fd_, read.bytes, filled, 0);
    if (filled < 0) {
      read.outcome = Outcome::kUnreadable;
      read.error = QString::fromLocal8Bit(std::strerror(errno));
      read.bytes.clear();
      return read;
    }
    if (filled > max_bytes) {
      read.bytes.clear();
      return too_large();
    }
    if (filled < read.bytes.size()) break;
    read.bytes.resize(std::min(read.bytes.size() * 2, max_bytes + 1));
  }
  read.bytes.truncate(filled);
  return read;
}

SmallFile ReadSmallFile(const std::string& path, qint64 max_bytes) {
  return RegularFile(path).ReadAll(max_bytes);
}

SmallFile ReadSmallFile(const QString& path, qint64 max_bytes) {
  return ReadSmallFile(QFile::encodeName(path).toStdString(), max_bytes);
}

QString PathText(const std::string& path) {
  // A U+0000 would end the message wherever it is read as a C string.
  return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()))
      .replace(QChar(u'\0'), QLatin1String("\\0"));
}

std::optional<QString> NameFault(const std::string& path) {
  // The system takes a name up to its first U+0000, so the rest would name another file.
  if (path.find('\0') != std::string::npos) {
    return QStringLiteral("holds a U+0000, where the system would cut it short");
  }
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(QByteArrayView(path.data(), qsizetype(path.size())));
  if (decoder.hasError()) return QStringLiteral("is not valid UTF-8");
  return std::nullopt;
}

void CheckPathIsText(const std::string& path) {
  const auto fault = NameFault(path);
  if (!fault) return;
  throw PlatformError(
      ErrorNumber::kBadFileName,
      QStringLiteral("The file name '%1' %2").arg(PathText(path), *fault).toStdString());
}

void RaiseFileNotFound(const QString& path) {
  throw PlatformError(ErrorNumber::kFileNotFound,
                      QStringLiteral("File not found: '%1'").arg(path).toStdString());
}

}  // namespace host
