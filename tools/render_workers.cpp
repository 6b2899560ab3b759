#include "render_workers.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/errors.h"
#include "host/file_write.h"
#include "render_batch.h"
#include "render_progress.h"
#include "tools/batch_line.h"

namespace render {
namespace {

// A record between the batch's process and a worker: the line's number, a flag (to a worker: 1
// when the line was too long; back: the answer's status), the length of the text, the text.
constexpr std::size_t kHeaderBytes = 13;

std::string Record(long number, int flag, std::string_view text) {
  std::string record(kHeaderBytes, '\0');
  const auto n = static_cast<std::uint64_t>(number);
  const auto length = static_cast<std::uint32_t>(text.size());
  for (int i = 0; i < 8; ++i) record[i] = static_cast<char>(n >> (8 * i));
  record[8] = static_cast<char>(flag);
  for (int i = 0; i < 4; ++i) record[9 + i] = static_cast<char>(length >> (8 * i));
  record.append(text);
  return record;
}

struct Header {
  long number;
  int flag;
  std::size_t length;
};
Header ReadHeader(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  std::uint64_t number = 0;
  std::uint32_t length = 0;
  for (int i = 0; i < 8; ++i) number |= std::uint64_t(b[i]) << (8 * i);
  for (int i = 0; i < 4; ++i) length |= std::uint32_t(b[9 + i]) << (8 * i);
  return Header{static_cast<long>(number), b[8], length};
}

// Moves all `size` bytes through `transfer` (read or write), across short transfers and
// interruptions; false at the end of the input or on an error.
template <typename Byte, typename Transfer>
bool Fully(Transfer transfer, int fd, Byte* data, std::size_t size) {
  while (size > 0) {
    const ssize_t moved = transfer(fd, data, size);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) return false;
    data += moved;
    size -= std::size_t(moved);
  }
  return true;
}
bool ReadFully(int fd, char* data, std::size_t size) {
  return Fully(::read, fd, data, size);
}
bool WriteFully(int fd, const char* data, std::size_t size) {
  return Fully(::write, fd, data, size);
}

// Cuts the input into lines as RunBatch reads them: up to each line end, a last line without
// one too, a line past kMaxLineBytes kept short and marked too long.
class LineCutter {
 public:
  struct Line {
    std::string text;
    bool too_long = false;
  };
  void Add(const char* bytes, std::size_t size) { pending_.append(bytes, size); }
  // The next whole line; at the input's end (`ended`) the rest too.
  std::optional<Line> Next(bool ended) {
    for (; scanned_ < pending_.size(); ++scanned_) {
      if (pending_[scanned_] == '\n') return Take(scanned_ + 1);
    }
    if (ended && (!pending_.empty() || any_)) return Take(pending_.size());
    // A long line is cut where it passes the bound; what follows up to its end is dropped.
    if (pending_.size() > kMaxLineBytes) {
      if (line_.text.size() < kMaxLineBytes) {
        line_.text.append(pending_, 0, kMaxLineBytes - line_.text.size());
      }
      line_.too_long = true;
      any_ = true;
      pending_.clear();
      scanned_ = 0;
    }
    return std::nullopt;
  }
  // Whether a whole line may be waiting (Next is worth calling before reading more).
  bool HasWholeLine() const { return pending_.find('\n', scanned_) != std::string::npos; }

 private:
  Line Take(std::size_t end) {
    const std::size_t text_end = end > 0 && pending_[end - 1] == '\n' ? end - 1 : end;
    if (!line_.too_long) {
      line_.text.append(pending_, 0, text_end);
      if (line_.text.size() > kMaxLineBytes) line_.too_long = true;
    }
    pending_.erase(0, end);
    scanned_ = 0;
    Line line = std::move(line_);
    line_ = Line{};
    any_ = false;
    return line;
  }

  std::string pending_;
  std::size_t scanned_ = 0;
  Line line_;         // the start of a line longer than the bound
  bool any_ = false;  // whether line_ holds the start of a line
};

// The files a line writes (its picture, its trace), as paths that two lines naming the same file
// share; none when it says nothing sensible, which its worker answers.
std::vector<std::string> FilesOf(std::string_view text) {
  if (text.find("\"out\"") == std::string_view::npos &&
      text.find("\"trace\"") == std::string_view::npos) {
    return {};
  }
  std::vector<std::string> files;
  try {
    const tools::BatchJobLine line = tools::ParseBatchJobLine(text);
    for (const std::optional<std::string>* file : {&line.out, &line.trace}) {
      if (!*file) continue;
      std::error_code error;
      const std::filesystem::path absolute = std::filesystem::absolute(**file, error);
      files.push_back(error ? **file : absolute.lexically_normal().string());
    }
  } catch (const host::PlatformError&) {
  }
  return files;
}

std::string EndingOf(int wait_status) {
  if (WIFSIGNALED(wait_status)) {
    const int signal = WTERMSIG(wait_status);
    const char* name = ::strsignal(signal);
    return "signal " + std::to_string(signal) + (name ? std::string(" (") + name + ")" : "");
  }
  if (WIFEXITED(wait_status)) return "exit status " + std::to_string(WEXITSTATUS(wait_status));
  return "an unknown cause";
}

struct Worker {
  pid_t pid = -1;
  int to = -1;             // job lines go here (non-blocking)
  int from = -1;           // answers come from here
  std::string outgoing;    // records not yet written to it
  std::string incoming;    // bytes of answers not yet whole
  std::deque<long> lines;  // its lines not yet answered, in the order sent
  bool alive() const { return pid > 0; }
};

// A line handed to a worker, until its answer is printed.
struct Handed {
  std::vector<std::string> files;
  std::optional<BatchAnswer> answer;
};

class Batch {
 public:
  Batch(const std::string& path, int input, int jobs, const std::function<int(int, int)>& serve)
      : path_(path), input_(input), jobs_(jobs), serve_(serve), progress_(path) {}
  ~Batch() { EndWorkers(); }

  Status Run() {
    for (;;) {
      // Printing first: a line may wait for an earlier one's file to be done.
      if (!PrintAnswered()) return kFailed;
      while (!next_ && TakeLine()) {
      }
      if (next_ && Hand()) continue;
      if (input_ended_ && !next_ && handed_.empty()) break;
      if (!Wait()) return kFailed;
    }
    progress_.Update(done_, failed_, true);
    EndWorkers();
    if (read_error_ != 0) {
      SayCannotRead(path_, read_error_);
      return kFailed;
    }
    return worst_;
  }

 private:
  // Lines handed out and not yet printed, at most this many a worker: enough to keep each busy
  // while the others' answers are printed, few enough to bound what waits for a slow line.
  static constexpr std::size_t kLinesPerWorker = 4;
  static constexpr std::size_t kWaitingPerWorker = 64;

  struct NextLine {
    long number;
    LineCutter::Line line;
    std::vector<std::string> files;
  };

  bool TakeLine() {
    std::optional<LineCutter::Line> line = cutter_.Next(input_ended_);
    if (!line) return false;
    ++number_;
    std::string_view text(line->text);
    if (HoldsNoJob(text, line->too_long)) return true;
    line->text.resize(text.size());
    std::vector<std::string> files =
        line->too_long ? std::vector<std::string>() : FilesOf(line->text);
    next_ = NextLine{number_, std::move(*line), std::move(files)};
    return true;
  }

  // Hands the next line to a worker, when one may take it and no line in hand writes its files.
  bool Hand() {
    if (handed_.size() >= kWaitingPerWorker * std::size_t(jobs_)) return false;
    for (const std::string& file : next_->files) {
      if (files_.count(file) != 0) return false;
    }
    Worker* worker = nullptr;
    for (Worker& candidate : workers_) {
      if (!candidate.alive() || candidate.lines.size() >= kLinesPerWorker) continue;
      if (!worker || candidate.lines.size() < worker->lines.size()) worker = &candidate;
    }
    if ((!worker || !worker->lines.empty()) && started_ < jobs_) {
      if (Worker* started = Start()) worker = started;
    }
    if (!worker) {
      if (std::none_of(workers_.begin(), workers_.end(),
                       [](const Worker& w) { return w.alive(); })) {
        // No worker is left to answer it.
        handed_[next_->number].answer = Failed(next_->number, no_worker_);
        next_.reset();
        return true;
      }
      return false;
    }
    worker->outgoing += Record(next_->number, next_->line.too_long, next_->line.text);
    worker->lines.push_back(next_->number);
    for (const std::string& file : next_->files) ++files_[file];
    handed_[next_->number].files = std::move(next_->files);
    next_.reset();
    return true;
  }

  Worker* Start() {
    int to_worker[2], from_worker[2];
    if (::pipe2(to_worker, O_CLOEXEC) != 0) return NoWorker(errno);
    if (::pipe2(from_worker, O_CLOEXEC) != 0) {
      const int error = errno;
      ::close(to_worker[0]), ::close(to_worker[1]);
      return NoWorker(error);
    }
    std::fflush(nullptr);  // what is buffered is written once, by this process
    const pid_t pid = ::fork();
    if (pid < 0) {
      const int error = errno;
      for (const int fd : {to_worker[0], to_worker[1], from_worker[0], from_worker[1]}) ::close(fd);
      return NoWorker(error);
    }
    if (pid == 0) {
      // The worker keeps its own two ends and standard error; it reads no standard input.
      for (const Worker& other : workers_) ::close(other.to), ::close(other.from);
      ::close(to_worker[1]), ::close(from_worker[0]);
      if (input_ != STDIN_FILENO) ::close(input_);
      const int nothing = ::open("/dev/null", O_RDONLY);
      if (nothing >= 0) ::dup2(nothing, STDIN_FILENO), ::close(nothing);
      const int status = serve_(to_worker[0], from_worker[1]);
      std::fflush(nullptr);
      std::_Exit(status);
    }
    ::close(to_worker[0]), ::close(from_worker[1]);
    ::fcntl(to_worker[1], F_SETFL, ::fcntl(to_worker[1], F_GETFL) | O_NONBLOCK);
    ++started_;
    workers_.push_back(Worker{pid, to_worker[1], from_worker[0], {}, {}, {}});
    return &workers_.back();
  }

  Worker* NoWorker(int error) {
    started_ = jobs_;  // no more tries
    no_worker_ = std::string("no worker process could be started: ") + std::strerror(error);
    std::fprintf(stderr, "scrivet-render: %s\n", no_worker_.c_str());
    return nullptr;
  }

  static BatchAnswer Failed(long number, const std::string& error) {
    tools::BatchResultLine line;
    line.line = number;
    line.status = kFailed;
    line.error = error;
    return BatchAnswer{kFailed, tools::BatchResultText(line)};
  }

  // Prints the answers at the front of the input's order; false when standard output fails.
  bool PrintAnswered() {
    std::string text;
    while (!handed_.empty() && handed_.begin()->second.answer) {
      Handed& front = handed_.begin()->second;
      worst_ = Worse(worst_, front.answer->status);
      ++done_;
      failed_ += front.answer->status != kRan;
      text += front.answer->text;
      text += '\n';
      for (const std::string& file : front.files) {
        if (--files_[file] == 0) files_.erase(file);
      }
      handed_.erase(handed_.begin());
    }
    if (text.empty()) return true;
    try {
      host::WriteStandardOutput(text);
    } catch (const host::PlatformError& error) {
      std::fprintf(stderr, "scrivet-render: %s\n", error.what());
      return false;
    }
    progress_.Update(done_, failed_);
    return true;
  }

  // Waits for input, answers or room to write to a worker, and takes what came.
  bool Wait() {
    std::vector<pollfd> polled;
    const bool wants_input = !input_ended_ && !next_ && !cutter_.HasWholeLine();
    if (wants_input) polled.push_back(pollfd{input_, POLLIN, 0});
    for (const Worker& worker : workers_) {
      if (!worker.alive()) continue;
      polled.push_back(pollfd{worker.from, POLLIN, 0});
      if (!worker.outgoing.empty()) polled.push_back(pollfd{worker.to, POLLOUT, 0});
    }
    if (polled.empty()) return true;
    if (::poll(polled.data(), polled.size(), -1) < 0) return errno == EINTR;
    for (const pollfd& ready : polled) {
      if (ready.revents == 0) continue;
      if (wants_input && ready.fd == input_) {
        ReadInput();
        continue;
      }
      for (Worker& worker : workers_) {
        if (!worker.alive()) continue;
        if (ready.fd == worker.to) SendTo(worker);
        if (ready.fd == worker.from) ReceiveFrom(worker);
      }
    }
    return true;
  }

  void ReadInput() {
    char chunk[1 << 16];
    const ssize_t got = ::read(input_, chunk, sizeof chunk);
    if (got > 0) {
      cutter_.Add(chunk, std::size_t(got));
    } else if (got == 0) {
      input_ended_ = true;
    } else if (errno != EINTR && errno != EAGAIN) {
      read_error_ = errno;
      input_ended_ = true;
    }
  }

  void SendTo(Worker& worker) {
    const ssize_t put = ::write(worker.to, worker.outgoing.data(), worker.outgoing.size());
    if (put > 0) worker.outgoing.erase(0, std::size_t(put));
    // A worker that cannot be written to has ended: its answers' end tells how.
  }

  void ReceiveFrom(Worker& worker) {
    char chunk[1 << 16];
    const ssize_t got = ::read(worker.from, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
      Lost(worker);
      return;
    }
    worker.incoming.append(chunk, std::size_t(got));
    while (worker.incoming.size() >= kHeaderBytes) {
      const Header header = ReadHeader(worker.incoming.data());
      if (worker.incoming.size() < kHeaderBytes + header.length) break;
      if (worker.lines.empty() || worker.lines.front() != header.number) {
        Lost(worker);  // it answered what it was not asked: no answer of it can be trusted
        return;
      }
      worker.lines.pop_front();
      handed_[header.number].answer = BatchAnswer{
          static_cast<Status>(header.flag), worker.incoming.substr(kHeaderBytes, header.length)};
      worker.incoming.erase(0, kHeaderBytes + header.length);
    }
  }

  // A worker ended before its lines were answered: they are answered with how it ended.
  void Lost(Worker& worker) {
    ::close(worker.to), ::close(worker.from);
    // A later pipe may get these numbers, and a worker forked then closes every other's ends.
    worker.to = worker.from = -1;
    ::kill(worker.pid, SIGKILL);
    int status = 0;
    while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    worker.pid = -1;
    const std::string error =
        "the worker process answering this line ended unasked, by " + EndingOf(status);
    for (const long number : worker.lines) handed_[number].answer = Failed(number, error);
    worker.lines.clear();
    if (no_worker_.empty()) no_worker_ = "no worker process is left to answer this line";
    std::fprintf(stderr, "scrivet-render: a worker process ended unasked, by %s\n",
                 EndingOf(status).c_str());
  }

  // Each worker's input ends: it finishes its lines and exits. A worker still busy after a
  // failure is stopped.
  void EndWorkers() {
    const bool early = !handed_.empty();
    for (Worker& worker : workers_) {
      if (!worker.alive()) continue;
      ::close(worker.to), ::close(worker.from);
      if (early) ::kill(worker.pid, SIGKILL);
      while (::waitpid(worker.pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      worker.pid = -1;
    }
  }

  const std::string& path_;
  const int input_;
  const int jobs_;
  const std::function<int(int, int)>& serve_;
  BatchProgress progress_;
  LineCutter cutter_;
  bool input_ended_ = false;
  int read_error_ = 0;
  long number_ = 0;
  std::optional<NextLine> next_;
  std::map<long, Handed> handed_;               // by line number: the front is printed next
  std::unordered_map<std::string, int> files_;  // files of the lines in hand
  std::deque<Worker> workers_;                  // a deque: a worker's place never moves
  int started_ = 0;
  std::string no_worker_;
  Status worst_ = kRan;
  long done_ = 0, failed_ = 0;
};

}  // namespace

int JobsForEveryCore() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0) {
    return std::clamp(CPU_COUNT(&cores), 1, kMaxJobs);
  }
  return std::clamp(int(::sysconf(_SC_NPROCESSORS_ONLN)), 1, kMaxJobs);
}

Status RunBatchInWorkers(const std::string& path, int jobs,
                         const std::function<int(int in, int out)>& serve) {
  // Opened as one process opens it (a FIFO is refused by name), then read by its descriptor, as
  // it is read only when there is something to read.
  const BatchInput input = OpenBatchInput(path);
  if (!input) return kFailed;
  // A worker that has ended is seen as the end of its answers, not as a signal to this process.
  std::signal(SIGPIPE, SIG_IGN);
  Batch batch(path, ::fileno(input.get()), jobs, serve);
  return batch.Run();
}

int ServeBatchLines(int in, int out) {
  const std::unique_ptr<host::ControlInstance> keeps_library_loaded = PrepareForLines();
  std::string text;
  for (;;) {
    char header_bytes[kHeaderBytes];
    if (!ReadFully(in, header_bytes, kHeaderBytes)) return 0;  // the batch's end
    const Header header = ReadHeader(header_bytes);
    text.resize(header.length);
    if (!ReadFully(in, text.data(), text.size())) return 1;
    const BatchAnswer answer = AnswerJobLine(header.number, text, header.flag != 0);
    const std::string record = Record(header.number, answer.status, answer.text);
    if (!WriteFully(out, record.data(), record.size())) return 1;
  }
}

}  // namespace render
