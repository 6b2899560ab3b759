/*
 * Counts the job lines of a batch file and draws one status line on standard error. BatchProgress
 * counts once, when it is built; each Update then redraws the line from the totals its caller
 * passes. Without a terminal both the count and the drawing are skipped.
 */
#include "render_progress.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace render {

std::optional<long> CountJobLines(const std::string& path) {
  struct stat info {};
  // A pipe is turned away before it is opened, since counting would use up its input.
  if (path == "-" || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) return std::nullopt;
  // A line holds a job when anything but blanks and carriage returns is on it.
  long lines = 0;
  bool job = false;
  for (int c; (c = getc_unlocked(file.get())) != EOF;) {
    if (c == '\n') {
      lines += job;
      job = false;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      job = true;
    }
  }
  if (std::ferror(file.get())) return std::nullopt;
  return lines + job;
}

// The members' order matters: shown_ decides whether the file is read at all, and start_ is taken
// after the count, so that time does not distort the pace.
BatchProgress::BatchProgress(const std::string& path)
    : shown_(::isatty(STDERR_FILENO) == 1),
      total_(shown_ ? CountJobLines(path) : std::nullopt),
      start_(std::chrono::steady_clock::now()) {}

void BatchProgress::Update(long done, long failed, bool last) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!last && now - drawn_ < std::chrono::milliseconds(200)) return;
  drawn_ = now;
  std::string left;
  if (total_ && !last && done > 0 && done < *total_) {
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // After 30 s for 40 of 140 lines, 30 / 40 * 100 gives 75, shown as "1 min 15 s left".
    const long remaining = std::lround(seconds / double(done) * double(*total_ - done));
    left = ", " + (remaining >= 60 ? std::to_string(remaining / 60) + " min " : std::string()) +
           std::to_string(remaining % 60) + " s left";
  }
  const std::string count =
      total_ ? std::to_string(done) + " of " + std::to_string(*total_) : std::to_string(done);
  // The spaces wipe what a longer line before left on the terminal.
  std::fprintf(stderr, "\rscrivet-render: %s lines, %ld not status 0%s   %s", count.c_str(), failed,
               left.c_str(), last ? "\n" : "");
  std::fflush(stderr);
}

}  // namespace render
