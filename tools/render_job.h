// One run of the headless host: a fresh control, its writes in order, and what the run shows
// (values, pictures, the saved document, the trace). The command line makes one job; a batch
// file makes one a line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/message_service.h"
#include "host/runtime.h"
#include "host/snapshot.h"
#include "host/variant.h"
#include "tools/shown_messages.h"

namespace render {

// The exit statuses a script can tell apart.
enum Status {
  kRan = 0,             // the control ran and showed no message
  kFailed = 1,          // the control cannot be created, or a file cannot be read or written
  kBadCommandLine = 2,  // an unknown option or property, a value the property does not take
  kReportedError = 3,   // the control ran and showed an error box
};

// The worse of two statuses, for a batch: a failure over a bad line over a reported error.
Status Worse(Status a, Status b);

struct Assignment {
  std::u16string property;
  host::Variant value;
  std::string shown;  // as the user wrote it, for messages
};

struct Job {
  std::u16string name = u"Scrivet1";
  std::vector<Assignment> sets;
  std::vector<std::u16string> gets;
  std::optional<std::string> load;  // a form file; "-" is standard input
  std::optional<std::string> save;  // "-" is standard output, as for out and trace
  std::optional<std::string> out;
  host::ImageFormat format = host::ImageFormat::kPng;  // of the picture written to out
  host::PictureOptions picture;                        // its scale, trim and ground
  std::optional<std::string> trace;
  int repeat = 0;
  bool echo_messages = true;  // each box on standard error as it is shown
};

struct JobResult {
  Status status = kRan;
  std::vector<std::pair<std::u16string, host::Variant>> gets;
  std::vector<tools::Message> messages;
  std::string error;  // why the job stopped, for kFailed and kBadCommandLine
};

// The programmatic identifier every job creates.
inline constexpr char16_t kProgId[] = u"Scrivet_Control_Demo.Scrivet";

// Runs the job: creates the control, resolves every name, loads, writes, repeats, then saves,
// reads and writes the picture and the trace. Never throws a platform error: it ends in the
// result.
JobResult RunJob(const Job& job);

}  // namespace render
