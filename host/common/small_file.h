// Opening and reading the files the platform reads (platform-internal): forms, pictures, the
// registry, control libraries. Every such read goes through here, so what a reader refuses is
// decided in one place: nothing blocks (a FIFO, a terminal or a device named in a file's place
// is refused at once instead of stalling the program), only regular files are read, and every
// read is bounded before it starts. Each caller turns the outcome into its own message.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

namespace host {

struct SmallFile {
  enum class Outcome {
    kRead,        // bytes holds the whole file
    kMissing,     // nothing at the path
    kBadName,     // the path is not valid UTF-8 or holds a U+0000: the platform cannot name it
    kFolder,      // the path names a folder
    kNotRegular,  // a FIFO, a device or a socket: error says which
    kTooLarge,    // larger than the caller's limit
    kUnreadable,  // it exists but cannot be opened or read: error says why
  };
  Outcome outcome = Outcome::kMissing;
  QByteArray bytes;
  // Why it was not read, in words that follow the file's name: "the file does not exist", "it is a
  // FIFO, not a regular file", "it is larger than 16 MB", the system's reason.
  QString error;
};

// Reads the file at path (its bytes; the platform's paths are UTF-8) when it holds at most
// max_bytes: checked against its size before anything is read, and again while reading, for
// a file that grows.
SmallFile ReadSmallFile(const std::string& path, qint64 max_bytes);
SmallFile ReadSmallFile(const QString& path, qint64 max_bytes);

// A regular file open for reading, for a reader that reads parts of it (a library's headers).
class RegularFile {
 public:
  // Opens without blocking; outcome() is kRead when the file is open, otherwise why not (never
  // kTooLarge).
  explicit RegularFile(const std::string& path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  SmallFile::Outcome outcome() const { return outcome_; }
  const QString& error() const { return error_; }
  int descriptor() const { return fd_; }
  qint64 size() const { return size_; }
  // Exactly length bytes from offset; nothing when the file ends before them or cannot be
  // read.
  std::optional<QByteArray> ReadAt(qint64 offset, qint64 length) const;
  // The whole file as ReadSmallFile reads it.
  SmallFile ReadAll(qint64 max_bytes) const;

 private:
  SmallFile::Outcome outcome_ = SmallFile::Outcome::kMissing;
  QString error_;
  int fd_ = -1;
  qint64 size_ = 0;
};

// The path as a message names it: its UTF-8 text, with U+FFFD for a byte that is no UTF-8 and
// \0 for a U+0000.
QString PathText(const std::string& path);
// Why the platform cannot name the file: "is not valid UTF-8" (it names its files as text, so
// such a file would otherwise look missing), or "holds a U+0000, ..." (the system would open
// the file named by the part before it); nothing for a good name.
std::optional<QString> NameFault(const std::string& path);
// Raises kBadFileName "The file name '<path>' <fault>" for a name with a NameFault.
void CheckPathIsText(const std::string& path);

// Raises kFileNotFound "File not found: '<path>'", the report of every reader for kMissing.
[[noreturn]] void RaiseFileNotFound(const QString& path);

}  // namespace host
