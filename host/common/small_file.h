// Reading a small file whole (platform-internal): a form, a picture. Every such read goes
// through here, so what a reader refuses (a folder, a file too large to be one of ours) is
// decided in one place; each caller turns the outcome into its own message.
#pragma once

#include <QByteArray>
#include <QString>

namespace host {

struct SmallFile {
  enum class Outcome {
    kRead,        // bytes holds the whole file
    kMissing,     // nothing at the path
    kFolder,      // the path names a folder
    kTooLarge,    // larger than the caller's limit
    kUnreadable,  // it exists but cannot be opened or read; error says why
  };
  Outcome outcome = Outcome::kMissing;
  QByteArray bytes;
  QString error;
};

// Reads the file at path when it holds at most max_bytes.
SmallFile ReadSmallFile(const QString& path, qint64 max_bytes);

// Raises kFileNotFound "File not found: '<path>'", the report of every reader for kMissing.
[[noreturn]] void RaiseFileNotFound(const QString& path);

}  // namespace host
