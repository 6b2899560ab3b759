/*
 * Gets text from a named file or, for "-", from standard input. ReadInputText collects the whole
 * text under a size limit, while OpenInputStream hands back a stream that carries its own way of
 * being closed. System failures leave both as PlatformError.
 */
#include "render_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/errors.h"
#include "host/file_read.h"

namespace render {
namespace {

constexpr std::size_t kMaxInputBytes = 16 * 1024 * 1024;

// Standard input to its end, refusing more than the limit.
std::string ReadStandardInput() {
  std::string text;
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0) {
      // A signal that interrupts the read before any byte arrives is no failure.
      if (errno == EINTR) continue;
      throw host::PlatformError(host::ErrorNumber::kPermissionDenied,
                                std::string("Cannot read standard input: ") + std::strerror(errno));
    }
    if (got == 0) return text;
    // Checked before the append, so the text cannot grow past the limit; exactly 16 MB is still
    // accepted.
    if (text.size() + static_cast<std::size_t>(got) > kMaxInputBytes) {
      throw host::PlatformError(host::ErrorNumber::kInvalidFileFormat,
                                "Cannot read standard input: it is larger than 16 MB");
    }
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::string ReadInputText(const std::string& path) {
  return path == "-" ? ReadStandardInput() : host::ReadInputFile(path, kMaxInputBytes);
}

std::unique_ptr<std::FILE, int (*)(std::FILE*)> OpenInputStream(const std::string& path) {
  // Standard input stays open for the process; the deleter leaves it alone.
  if (path == "-") return {stdin, [](std::FILE*) { return 0; }};
  const int fd = host::OpenInputFile(path);
  std::FILE* stream = ::fdopen(fd, "r");
  if (stream == nullptr) {
    // Kept before close, which may change errno. With no stream to own the descriptor, it has to
    // be closed here.
    const int error = errno;
    ::close(fd);
    throw host::PlatformError(host::ErrorNumber::kPermissionDenied,
                              "Cannot read '" + path + "': " + std::strerror(error));
  }
  return {stream, &std::fclose};
}

}  // namespace render
