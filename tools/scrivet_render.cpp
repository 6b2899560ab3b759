// scrivet-render: the headless host. Creates the control through the registry by its
// programmatic identifier, places it, writes properties by late binding in the order given,
// and prints, traces or saves what the control did.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/application.h"
#include "host/component.h"
#include "host/container.h"
#include "host/errors.h"
#include "host/form.h"
#include "host/message_service.h"
#include "host/observer.h"
#include "host/runtime.h"
#include "host/snapshot.h"
#include "host/text.h"
#include "host/trace.h"

namespace {

constexpr char16_t kProgId[] = u"Scrivet_Control_Demo.Scrivet";

constexpr const char* kUsage =
    "usage: scrivet-render [--name NAME] [--set PROPERTY=VALUE]... [--load FILE] [--save FILE]\n"
    "                      [--get PROPERTY]... [--out FILE.png] [--trace [FILE]] [--repeat N]\n"
    "Creates Scrivet_Control_Demo.Scrivet from the registry and writes its properties by name.\n"
    "Exit status: 0 when the control ran (its own error reports are output), 1 when the control\n"
    "cannot be created or a file cannot be read or written, 2 for a bad command line (an unknown\n"
    "option or property, a value that does not convert to the property's type).\n";

enum Status { kRan = 0, kFailed = 1, kBadCommandLine = 2 };

struct Options {
  std::u16string name = u"Scrivet1";
  std::vector<std::pair<std::u16string, std::u16string>> sets;
  std::vector<std::u16string> gets;
  std::optional<std::string> load, save, out, trace_file;
  bool trace = false;
  int repeat = 0;
};

// The reason a run stops, with its exit status.
struct Stop {
  Status status;
  std::string message;
};

// A whole number as the command line writes it: blanks around it and a sign allowed.
std::optional<int> WholeNumber(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  // from_chars takes a minus but no plus, and must not see a second sign.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Options Parse(const std::vector<std::string>& args) {
  Options options;
  const auto value_of = [&](std::size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) throw Stop{kBadCommandLine, args[i] + " needs a value"};
    return args[++i];
  };
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--name") {
      options.name = host::FromUtf8(value_of(i));
    } else if (arg == "--set") {
      const std::string& assignment = value_of(i);
      const std::size_t equals = assignment.find('=');
      if (equals == 0 || equals == std::string::npos) {
        throw Stop{kBadCommandLine, "--set takes PROPERTY=VALUE, not \"" + assignment + "\""};
      }
      options.sets.emplace_back(host::FromUtf8(std::string_view(assignment).substr(0, equals)),
                                host::FromUtf8(std::string_view(assignment).substr(equals + 1)));
    } else if (arg == "--get") {
      options.gets.push_back(host::FromUtf8(value_of(i)));
    } else if (arg == "--load") {
      options.load = value_of(i);
    } else if (arg == "--save") {
      options.save = value_of(i);
    } else if (arg == "--out") {
      options.out = value_of(i);
    } else if (arg == "--trace") {
      // The file is optional: a following word that is no option names it.
      options.trace = true;
      if (i + 1 < args.size() && !args[i + 1].starts_with("--")) options.trace_file = args[++i];
    } else if (arg == "--repeat") {
      const std::string& count = value_of(i);
      const std::optional<int> repeat = WholeNumber(count);
      if (!repeat || *repeat < 0) {
        throw Stop{kBadCommandLine,
                   "--repeat takes a whole number of at least 0, not \"" + count + "\""};
      }
      options.repeat = *repeat;
    } else {
      throw Stop{kBadCommandLine, "unknown argument " + arg};
    }
  }
  return options;
}

// Message boxes are answered with OK and shown as one line on standard error; while quiet (the
// untraced repeats) they are only answered.
class HeadlessMessages final : public host::MessageService {
 public:
  int Show(std::u16string_view prompt, int buttons, std::u16string_view title) override {
    if (!quiet) {
      const std::string line = "MsgBox[" + std::to_string(buttons) + "] " + host::ToUtf8(title) +
                               ": " + host::ToUtf8(prompt) + "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fflush(stderr);
    }
    return host::kMsgBoxResultOk;
  }
  bool quiet = false;
};

std::int32_t Resolve(host::Dispatch& late, std::u16string_view name) {
  try {
    return late.GetIDOfName(name);
  } catch (const host::PlatformError& error) {
    throw Stop{kBadCommandLine,
               "unknown property " + host::ToUtf8(name) + " (" + error.what() + ")"};
  }
}

// Performs every write once more, untimed by the trace, and reports the time per write.
void Repeat(host::Dispatch& late, const std::vector<std::pair<std::int32_t, host::Variant>>& writes,
            int times, HeadlessMessages& messages) {
  host::PlatformObserver* observer = host::CurrentPlatformObserver();
  host::SetPlatformObserver(nullptr);
  messages.quiet = true;
  std::vector<double> micros;
  micros.reserve(writes.size() * static_cast<std::size_t>(times));
  for (int round = 0; round < times; ++round) {
    for (const auto& [dispid, value] : writes) {
      const auto start = std::chrono::steady_clock::now();
      late.Let(dispid, value);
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

Status Run(const Options& options) {
  HeadlessMessages messages;
  host::SetMessageService(&messages);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace_file(nullptr, &std::fclose);
  std::optional<host::TraceWriter> trace;
  if (options.trace) {
    std::FILE* out = stdout;
    if (options.trace_file) {
      trace_file.reset(std::fopen(options.trace_file->c_str(), "w"));
      if (!trace_file) throw Stop{kFailed, "cannot write the trace file " + *options.trace_file};
      out = trace_file.get();
    }
    trace.emplace(out);
    host::SetPlatformObserver(&*trace);
  }
  struct Detach {
    ~Detach() {
      host::SetPlatformObserver(nullptr);
      host::SetMessageService(nullptr);
    }
  } detach;

  std::unique_ptr<host::ControlInstance> instance;
  try {
    instance = host::CreateControl(kProgId);
  } catch (const host::PlatformError& error) {
    throw Stop{kFailed, error.what()};
  }
  host::Container container;
  host::PlacedControl& placed = container.Place(std::move(instance), options.name);
  const std::unique_ptr<host::Dispatch> late = host::LateBound(placed);

  // Every name is checked before the control does anything.
  std::vector<std::pair<std::int32_t, host::Variant>> writes;
  for (const auto& [name, value] : options.sets) writes.emplace_back(Resolve(*late, name), value);
  std::vector<std::int32_t> reads;
  for (const auto& name : options.gets) reads.push_back(Resolve(*late, name));

  if (options.load) {
    try {
      host::LoadControls(container, *options.load);
    } catch (const host::PlatformError& error) {
      throw Stop{kFailed, error.what()};
    }
  }
  for (std::size_t i = 0; i < writes.size(); ++i) {
    try {
      late->Let(writes[i].first, writes[i].second);
    } catch (const host::PlatformError& error) {
      throw Stop{kBadCommandLine, "--set " + host::ToUtf8(options.sets[i].first) + "=" +
                                      host::ToUtf8(options.sets[i].second) + ": " + error.what()};
    }
  }
  if (options.repeat > 0) Repeat(*late, writes, options.repeat, messages);
  if (options.save) {
    try {
      host::SaveControls(container, *options.save);
    } catch (const host::PlatformError& error) {
      throw Stop{kFailed, error.what()};
    }
  }
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const std::string line = host::ToUtf8(options.gets[i]) + "=" +
                             host::ToUtf8(host::ValueText(late->Get(reads[i]))) + "\n";
    std::fputs(line.c_str(), stdout);
  }
  if (options.out) {
    if (!host::SaveSurfacePng(placed.control(), *options.out)) {
      throw Stop{kFailed, "cannot write the image " + *options.out};
    }
  }
  std::fflush(stdout);
  return kRan;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
      std::fputs(kUsage, stdout);
      return kRan;
    }
  }
  // The command line is read before the platform takes the options it knows out of argv.
  const std::vector<std::string> args(argv, argv + argc);
  const host::HeadlessApplication app(argc, argv, host::ApplicationKind::kWithGraphics);
  try {
    return Run(Parse(args));
  } catch (const Stop& stop) {
    std::fprintf(stderr, "scrivet-render: %s\n", stop.message.c_str());
    if (stop.status == kBadCommandLine) std::fputs(kUsage, stderr);
    return stop.status;
  }
}
