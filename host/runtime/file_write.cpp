#include "host/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "common/small_file.h"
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

// A new file beside path, under a name no one else uses, that the caller renames or removes.
struct Temporary {
  std::string name;
  int fd = -1;
};

Temporary CreateBeside(const std::string& path, mode_t mode, const std::string& named) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  static std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, ".%012llx",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    Temporary temporary{folder + "." + base + suffix, -1};
    // Created anew (never an existing file or link), with the mode the file will keep.
    temporary.fd = ::open(temporary.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (temporary.fd >= 0) return temporary;
    if (errno != EEXIST) CannotWrite(named, std::strerror(errno));
  }
  CannotWrite(named, "no free name for a temporary file beside it");
}

// The file a name finally stands for: a symbolic link's target is written, not the link, also
// when the target does not exist yet (as a shell's redirection would create it). exists says
// whether there is a file there, and found is what it is: the last look at the path, which is no
// link, tells as much as a stat of it would.
std::string Resolved(const std::string& named, bool& exists, struct stat& found) {
  std::string path = named;
  for (int hops = 0; hops < 40; ++hops) {  // the system's own bound on a chain of links
    exists = ::lstat(path.c_str(), &found) == 0;
    if (!exists || !S_ISLNK(found.st_mode)) return path;
    std::string target(static_cast<std::size_t>(found.st_size) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) CannotWrite(named, std::strerror(errno));
    target.resize(static_cast<std::size_t>(length));
    // A relative target is relative to the link's folder.
    const std::size_t slash = path.rfind('/');
    if (!target.empty() && target.front() != '/' && slash != std::string::npos) {
      target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  CannotWrite(named, std::strerror(ELOOP));
}

// A file that is not there yet is written nameless in its folder (O_TMPFILE) and given its name
// once whole: a reader never sees a part, a killed run leaves nothing behind, and the folder is
// changed once instead of twice (a name made and then renamed), some 12 µs a file on ext4, 7% of
// a batch line. False when the system cannot (a file system or kernel without
// O_TMPFILE, no /proc, the name taken meanwhile): the caller writes beside and renames instead.
// A write or close that fails throws, and nothing is left.
bool WriteNewFileNameless(const std::string& path, std::string_view bytes,
                          const std::string& named) {
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (!WriteAll(fd, bytes)) {
    const int error = errno;
    ::close(fd);
    CannotWrite(named, std::strerror(error));
  }
  // Linking by the descriptor's name in /proc needs no privilege, as the empty path would.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    ::close(fd);
    return false;
  }
  // The close reports what a write left to the system could not store: the name goes again.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    CannotWrite(named, std::strerror(error));
  }
  return true;
}

}  // namespace

void WriteFileAtomically(const std::string& named, std::string_view bytes) {
  // The system would take the name up to a U+0000 and replace another file.
  CheckPathIsText(named);
  bool exists = false;
  struct stat target {};
  const std::string path = Resolved(named, exists, target);
  // Renaming over a device or FIFO would replace it.
  if (exists && !S_ISREG(target.st_mode)) {
    CannotWrite(named, S_ISDIR(target.st_mode) ? "it is a directory" : "it is not a regular file");
  }
  if (!exists && WriteNewFileNameless(path, bytes, named)) return;
  // A file that is replaced keeps its permissions; a new one gets the usual 0666 less the umask.
  const mode_t mode = exists ? (target.st_mode & 07777) : 0666;
  const Temporary temporary = CreateBeside(path, mode, named);
  if (exists) (void)::fchmod(temporary.fd, mode);  // the umask applied at creation
  const bool written = WriteAll(temporary.fd, bytes);
  int error = errno;
  // The close reports what a write left to the system could not store (a full disk on NFS).
  const bool closed = ::close(temporary.fd) == 0;
  if (written && !closed) error = errno;
  // The rename replaces the target in one step: readers see the old file or the whole new one.
  // There is no sync: it would cost more than the rendering (some milliseconds a file on this
  // kind of disk, where a batch writes a thousand a second); a crash of the machine itself
  // before the data reach the disk may leave the file empty, never a mix of old and new.
  if (written && closed && ::rename(temporary.name.c_str(), path.c_str()) == 0) return;
  if (written && closed) error = errno;
  ::unlink(temporary.name.c_str());
  CannotWrite(named, std::strerror(error));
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
