// scrivet-render: the headless host. Creates the control through the registry by its
// programmatic identifier, places it, writes properties by late binding in the order given,
// and prints, traces or saves what the control did; or does that for each line of a batch.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/application.h"
#include "host/errors.h"
#include "host/file_write.h"
#include "render_batch.h"
#include "render_job.h"
#include "render_options.h"
#include "render_workers.h"
#include "tools/text.h"

namespace {

constexpr char kProgram[] = "scrivet-render";

void SayError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
}

void SayUsageError(const std::string& message) {
  SayError(message);
  std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
}

// Writes text to standard output; a failure there is the run's failure too.
render::Status Print(const std::string& text, render::Status status) {
  try {
    host::WriteStandardOutput(text);
    return status;
  } catch (const host::PlatformError& error) {
    SayError(error.what());
    return render::Worse(status, render::kFailed);
  }
}

render::Status RunOnce(const render::Job& job) {
  const render::JobResult result = render::RunJob(job);
  if (result.status == render::kBadCommandLine) {
    SayUsageError(result.error);
  } else if (!result.error.empty()) {
    SayError(result.error);
  }
  if (result.gets.empty()) return result.status;
  // Every character of each value, a U+0000 too, and one line end after it.
  std::string lines;
  for (const auto& [name, value] : result.gets) {
    lines += tools::ToUtf8(name) + "=" + tools::ToUtf8(tools::ValueText(value)) + "\n";
  }
  return Print(lines, result.status);
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file size limit, a write is to fail with its reason (and the file be left out), not
  // end the process.
  std::signal(SIGXFSZ, SIG_IGN);
  render::CommandLine command;
  try {
    command = render::ParseCommandLine(argc, argv);
  } catch (const render::UsageError& error) {
    SayUsageError(error.message);
    return render::kBadCommandLine;
  } catch (const host::PlatformError& error) {
    SayError(error.what());
    return render::kFailed;
  }
  if (command.action == render::CommandLine::Action::kVersion) {
    return Print(std::string(kProgram) + " (Scrivet) " SCRIVET_VERSION "\n", render::kRan);
  }
  // Qt sees only the program's name: the tool's options are no business of Qt's, which would
  // act on some of their values.
  static int qt_argc = 1;
  static char* qt_argv[] = {argv[0], nullptr};
  if (command.action == render::CommandLine::Action::kBatch) {
    const int jobs = command.jobs == 0 ? render::JobsForEveryCore() : command.jobs;
    // The batch's own process starts no Qt: each worker is forked from it and starts its own.
    if (jobs > 1) {
      return render::RunBatchInWorkers(command.batch, jobs, [](int in, int out) {
        const host::HeadlessApplication app(qt_argc, qt_argv, host::ApplicationKind::kWithGraphics);
        return render::ServeBatchLines(in, out);
      });
    }
  }
  const host::HeadlessApplication app(qt_argc, qt_argv, host::ApplicationKind::kWithGraphics);
  switch (command.action) {
    case render::CommandLine::Action::kHelp:
      return Print(render::HelpText() + "\n" + render::PropertyHelp(), render::kRan);
    case render::CommandLine::Action::kBatch:
      return render::RunBatch(command.batch);
    case render::CommandLine::Action::kRun:
    case render::CommandLine::Action::kVersion:
      break;
  }
  const int status = RunOnce(command.job);
  // The run's last act. What it wrote is written whole and its streams are flushed; the process's
  // memory goes back whole, and tearing down Qt's application, font database and plug-ins first
  // costs about two milliseconds of a run of under twenty. Under AddressSanitizer the teardown
  // stays, for its leak check.
#if defined(__SANITIZE_ADDRESS__)
  return status;
#else
  std::fflush(nullptr);
  std::_Exit(status);
#endif
}
