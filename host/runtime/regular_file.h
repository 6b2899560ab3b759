// Opening the files the platform reads (documents, the registry, control libraries, pictures):
// never blocking, only regular files, every read bounded (platform-internal, Qt allowed).
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

#include "host/errors.h"

namespace host {

// A file the platform cannot read: its path, and why in words that follow the path ("it is a
// FIFO, not a regular file"). what() is "File not found: 'PATH'" for a missing file, "The file
// name 'PATH' is not valid UTF-8" for such a name, otherwise "Cannot read 'PATH': REASON"; a
// reader with words of its own builds them from path() and reason().
class FileError : public PlatformError {
 public:
  FileError(ErrorNumber number, std::string path, std::string reason);
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }
  bool IsMissing() const { return number() == ErrorNumber::kFileNotFound; }

 private:
  std::string path_;
  std::string reason_;
};

// The path as a message names it: its UTF-8 text, with U+FFFD for a byte that is no UTF-8.
QString PathText(const std::string& path);

// Raises FileError (kBadFileName) when the path is not valid UTF-8: the platform names its files
// as text, so such a file would otherwise look missing.
void CheckPathIsText(const std::string& path);

// Why the file at path is no regular file ("it is a folder", "it is a FIFO, not a regular
// file"), following links; empty when it is one or nothing is there.
std::string NotRegularReason(const std::string& path);

// A regular file open for reading. The open never blocks, so a FIFO, a terminal or a device
// named in its place is refused at once instead of stalling the program.
class RegularFile {
 public:
  // Raises FileError: kFileNotFound when nothing is at path, kBadFileName for a name that is
  // not UTF-8, kInvalidFileFormat when it is no regular file, kPermissionDenied when it cannot
  // be opened (with the system's reason).
  explicit RegularFile(const std::string& path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  const std::string& path() const { return path_; }
  int descriptor() const { return fd_; }
  qint64 size() const { return size_; }

  // The whole file. Raises FileError when it holds more than limit bytes: checked against its
  // size before anything is read, and again while reading, for a file that grows.
  QByteArray ReadAll(qint64 limit) const;
  // Exactly length bytes from offset; raises FileError when the file ends before them.
  QByteArray ReadAt(qint64 offset, qint64 length) const;

 private:
  std::string path_;
  int fd_ = -1;
  qint64 size_ = 0;
};

// The whole regular file at path, at most limit bytes.
QByteArray ReadRegularFile(const std::string& path, qint64 limit);

// "16 MB": a byte limit as a message gives it.
std::string SizeText(qint64 bytes);

}  // namespace host
