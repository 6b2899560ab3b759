// The headless host's command line, read with getopt_long: what to do, or why not.
#pragma once

#include <optional>
#include <string>

#include "render_job.h"

namespace render {

struct CommandLine {
  enum class Action { kRun, kBatch, kHelp, kVersion };
  Action action = Action::kRun;
  Job job;
  std::string batch;  // the batch file for kBatch; "-" is standard input
  int jobs = 1;       // worker processes for kBatch; 0 is one per core
};

// A bad command line: its one-line reason.
struct UsageError {
  std::string message;
};

// Reads argv (argv[0] is the program). Raises UsageError for a bad command line and
// PlatformError when a file it names (--set-file) cannot be read.
CommandLine ParseCommandLine(int argc, char** argv);

// The usage lines, the options, the value forms, the exit statuses.
std::string HelpText();
// The control's properties with their types and value forms, from its type information; a
// line saying why when the control cannot be created.
std::string PropertyHelp();

}  // namespace render
