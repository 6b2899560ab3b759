#include "render_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "host/errors.h"

namespace render {
namespace {

constexpr std::size_t kMaxInputBytes = 16 * 1024 * 1024;

[[noreturn]] void CannotRead(const std::string& name, host::ErrorNumber number,
                             const std::string& reason) {
  throw host::PlatformError(number, "Cannot read " + name + ": " + reason);
}

// Reads to the end of fd, refusing more than the limit.
std::string ReadAll(int fd, const std::string& name) {
  std::string text;
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      CannotRead(name, host::ErrorNumber::kPermissionDenied, std::strerror(errno));
    }
    if (got == 0) return text;
    if (text.size() + static_cast<std::size_t>(got) > kMaxInputBytes) {
      CannotRead(name, host::ErrorNumber::kInvalidFileFormat, "it is larger than 16 MB");
    }
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

// Opens a regular file without blocking (a FIFO would wait for a writer); returns its
// descriptor and size.
std::pair<int, std::size_t> OpenRegularFile(const std::string& path, const std::string& name) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    CannotRead(
        name,
        errno == ENOENT ? host::ErrorNumber::kFileNotFound : host::ErrorNumber::kPermissionDenied,
        std::strerror(errno));
  }
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  const int error = errno;
  if (!known || !S_ISREG(info.st_mode)) {
    ::close(fd);
    CannotRead(name, host::ErrorNumber::kPermissionDenied,
               !known                  ? std::strerror(error)
               : S_ISDIR(info.st_mode) ? "it is a directory"
                                       : "it is not a regular file");
  }
  return {fd, static_cast<std::size_t>(info.st_size)};
}

}  // namespace

std::string ReadInputText(const std::string& path) {
  if (path == "-") return ReadAll(STDIN_FILENO, "standard input");
  const std::string name = "'" + path + "'";
  const auto [fd, size] = OpenRegularFile(path, name);
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } close{fd};
  if (size > kMaxInputBytes) {
    CannotRead(name, host::ErrorNumber::kInvalidFileFormat, "it is larger than 16 MB");
  }
  return ReadAll(fd, name);
}

std::unique_ptr<std::FILE, int (*)(std::FILE*)> OpenInputStream(const std::string& path) {
  // Standard input stays open for the process; the deleter leaves it alone.
  if (path == "-") return {stdin, [](std::FILE*) { return 0; }};
  const std::string name = "'" + path + "'";
  const int fd = OpenRegularFile(path, name).first;
  std::FILE* stream = ::fdopen(fd, "r");
  if (stream == nullptr) {
    const int error = errno;
    ::close(fd);
    CannotRead(name, host::ErrorNumber::kPermissionDenied, std::strerror(error));
  }
  return {stream, &std::fclose};
}

}  // namespace render
