// The progress of a batch on standard error while it is a terminal, rewritten in place a few times
// a second: the lines answered, how many did not end with status 0, and when the input is a file,
// the lines it holds and the time left at the pace so far.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace render {

class BatchProgress {
 public:
  // `path` is the batch's input; "-" is standard input.
  explicit BatchProgress(const std::string& path);
  void Update(long done, long failed, bool last = false);

 private:
  bool shown_;
  std::optional<long> total_;  // job lines in the input, when it is a file
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point drawn_{};
};

// The job lines (those not blank) in a regular file, read once; nothing for another kind of file
// or one that cannot be read.
std::optional<long> CountJobLines(const std::string& path);

}  // namespace render
