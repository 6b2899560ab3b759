#include "render_job.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>

#include "host/component.h"
#include "host/container.h"
#include "host/errors.h"
#include "host/file_write.h"
#include "host/form.h"
#include "host/message_service.h"
#include "host/observer.h"
#include "host/paths.h"
#include "host/snapshot.h"
#include "render_input.h"
#include "render_output.h"
#include "tools/property_values.h"
#include "tools/shown_messages.h"
#include "tools/text.h"
#include "tools/trace_writer.h"

namespace render {
namespace {

// Why a job stops early, with its status.
struct Stop {
  Status status;
  std::string message;
};

int Severity(Status status) {
  switch (status) {
    case kRan:
      return 0;
    case kReportedError:
      return 1;
    case kBadCommandLine:
      return 2;
    case kFailed:
      return 3;
  }
  return 3;
}

// The process's message service and observer for the length of a job.
class Attach {
 public:
  Attach(host::MessageService* service, host::PlatformObserver* observer) {
    host::SetMessageService(service);
    host::SetPlatformObserver(observer);
  }
  ~Attach() {
    host::SetPlatformObserver(nullptr);
    host::SetMessageService(nullptr);
  }
  Attach(const Attach&) = delete;
  Attach& operator=(const Attach&) = delete;
};

std::int32_t Resolve(host::Dispatch& late, std::u16string_view name) {
  try {
    return late.GetIDOfName(name);
  } catch (const host::PlatformError& error) {
    throw Stop{kBadCommandLine,
               "unknown property " + tools::ToUtf8(name) + " (" + error.what() + ")"};
  }
}

// Performs every write once more, untraced, and reports the time per write, each counted until
// the picture a window would show is up to date.
void Repeat(host::Dispatch& late, const host::UserControl& control,
            const std::vector<std::pair<std::int32_t, host::Variant>>& writes, int times,
            tools::HeadlessMessages& messages) {
  host::PlatformObserver* observer = host::CurrentPlatformObserver();
  host::SetPlatformObserver(nullptr);
  messages.quiet = true;
  std::vector<double> micros;
  micros.reserve(writes.size() * static_cast<std::size_t>(times));
  for (int round = 0; round < times; ++round) {
    for (const auto& [dispid, value] : writes) {
      const auto start = std::chrono::steady_clock::now();
      late.Let(dispid, value);
      host::UpdateShownPicture(control);
      const auto end = std::chrono::steady_clock::now();
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
  }
  messages.quiet = false;
  host::SetPlatformObserver(observer);
  if (micros.empty()) {
    std::fprintf(stderr, "repeat: 0 writes\n");
    return;
  }
  std::sort(micros.begin(), micros.end());
  const std::size_t n = micros.size();
  const double median = n % 2 ? micros[n / 2] : (micros[n / 2 - 1] + micros[n / 2]) / 2;
  std::fprintf(stderr, "repeat: %zu writes, median %.1f us, min %.1f us\n", n, median, micros[0]);
}

// A file step: its platform error stops the job as a failure.
template <typename Step>
void FileStep(Step&& step) {
  try {
    step();
  } catch (const host::PlatformError& error) {
    throw Stop{kFailed, error.what()};
  }
}

void Load(host::Container& container, const std::string& path) {
  if (path == "-") {
    const std::string text = ReadInputText(path);
    host::LoadControls(container, host::ParseFormText(text, "standard input"), "standard input");
  } else {
    host::LoadControls(container, path);
  }
}

void Save(host::PlacedControl& placed, const std::string& path) {
  host::FormDesign form;
  form.controls.push_back(host::SaveControl(placed));
  if (path == "-") {
    host::WriteStandardOutput(host::FormText(form));
  } else {
    host::WriteFormFile(form, path);
  }
}

// Every file name of the job, checked before anything is done with one: the system would take a
// name up to a U+0000, and "victim.txt\0.png" would replace victim.txt with a PNG. Each is named
// by its batch key, the only place such a name can come from (a command line holds none).
void CheckFileNames(const Job& job) {
  const std::pair<const char*, const std::optional<std::string>*> names[] = {
      {"out", &job.out}, {"trace", &job.trace}, {"save", &job.save}, {"load", &job.load}};
  for (const auto& [key, name] : names) {
    if (!*name) continue;
    try {
      host::CheckFileName(**name);
    } catch (const host::PlatformError& error) {
      throw Stop{kBadCommandLine, "\"" + std::string(key) + "\": " + error.what()};
    }
  }
}

void Perform(const Job& job, JobResult& result, tools::HeadlessMessages& messages) {
  std::unique_ptr<host::ControlInstance> instance;
  FileStep([&] { instance = host::CreateControl(kProgId); });
  host::Container container;
  host::PlacedControl& placed = container.Place(std::move(instance), job.name);
  // A picture that replays the drawing needs the record of it from the first pass on.
  if (job.out && host::NeedsRecordedDrawing(job.format, job.picture.scale)) {
    host::RecordDrawing(placed.control());
  }
  const std::unique_ptr<host::Dispatch> late = host::LateBound(placed);

  // Every name is checked before the control does anything.
  const std::vector<host::MemberInfo> members = late->Members();
  std::vector<std::pair<std::int32_t, host::Variant>> writes;
  for (const Assignment& set : job.sets) {
    writes.emplace_back(Resolve(*late, set.property),
                        tools::Spelled(set.value, tools::FindMember(members, set.property)));
  }
  std::vector<std::int32_t> reads;
  for (const auto& name : job.gets) reads.push_back(Resolve(*late, name));

  if (job.load) FileStep([&] { Load(container, *job.load); });
  for (std::size_t i = 0; i < writes.size(); ++i) {
    try {
      late->Let(writes[i].first, writes[i].second);
    } catch (const host::PlatformError& error) {
      throw Stop{kBadCommandLine,
                 job.sets[i].shown + ": " + error.what() +
                     tools::EnumerationNames(tools::FindMember(members, job.sets[i].property))};
    }
  }
  if (job.repeat > 0) Repeat(*late, placed.control(), writes, job.repeat, messages);
  if (job.save) FileStep([&] { Save(placed, *job.save); });
  for (std::size_t i = 0; i < reads.size(); ++i) {
    result.gets.emplace_back(job.gets[i], late->Get(reads[i]));
  }
  if (job.out) FileStep([&] { WriteImage(placed.control(), *job.out, job.format, job.picture); });
}

}  // namespace

Status Worse(Status a, Status b) {
  return Severity(a) >= Severity(b) ? a : b;
}

JobResult RunJob(const Job& job) {
  JobResult result;
  try {
    CheckFileNames(job);
  } catch (const Stop& stop) {
    result.status = stop.status;
    result.error = stop.message;
    return result;  // not even the trace is written
  }
  tools::HeadlessMessages messages(job.echo_messages, result.messages);
  std::string trace_text;
  tools::TraceWriter trace(trace_text);
  {
    const Attach attach(&messages, job.trace ? &trace : nullptr);
    try {
      Perform(job, result, messages);
    } catch (const Stop& stop) {
      result.status = stop.status;
      result.error = stop.message;
    }
  }
  if (job.trace) {
    // The trace is written whatever happened, so that it shows how far the job came.
    try {
      host::WriteOutput(*job.trace, trace_text);
    } catch (const host::PlatformError& error) {
      if (result.error.empty()) result.error = error.what();
      result.status = Worse(result.status, kFailed);
    }
  }
  if (result.status == kRan && !result.messages.empty()) result.status = kReportedError;
  return result;
}

}  // namespace render
