// scrivet-render: the headless host. Creates the control through the registry by its
// programmatic identifier, places it, writes properties by late binding in the order given,
// and prints, traces or saves what the control did.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/component.h"
#include "host/container.h"
#include "host/errors.h"
#include "host/form.h"
#include "host/message_service.h"
#include "host/observer.h"
#include "host/runtime.h"
#include "surface/surface.h"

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
  std::optional<QString> load, save, out, trace_file;
  bool trace = false;
  int repeat = 0;
};

// The reason a run stops, with its exit status.
struct Stop {
  Status status;
  std::string message;
};

QString ToQ(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}
std::u16string ToU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

Options Parse(const QStringList& args) {
  Options options;
  const auto value_of = [&](qsizetype& i) {
    if (i + 1 >= args.size()) throw Stop{kBadCommandLine, args[i].toStdString() + " needs a value"};
    return args[++i];
  };
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--name")) {
      options.name = ToU16(value_of(i));
    } else if (arg == QLatin1String("--set")) {
      const QString assignment = value_of(i);
      const qsizetype equals = assignment.indexOf(QLatin1Char('='));
      if (equals <= 0) {
        throw Stop{kBadCommandLine,
                   "--set takes PROPERTY=VALUE, not \"" + assignment.toStdString() + "\""};
      }
      options.sets.emplace_back(ToU16(assignment.left(equals)), ToU16(assignment.mid(equals + 1)));
    } else if (arg == QLatin1String("--get")) {
      options.gets.push_back(ToU16(value_of(i)));
    } else if (arg == QLatin1String("--load")) {
      options.load = value_of(i);
    } else if (arg == QLatin1String("--save")) {
      options.save = value_of(i);
    } else if (arg == QLatin1String("--out")) {
      options.out = value_of(i);
    } else if (arg == QLatin1String("--trace")) {
      // The file is optional: a following word that is no option names it.
      options.trace = true;
      if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--"))) {
        options.trace_file = args[++i];
      }
    } else if (arg == QLatin1String("--repeat")) {
      const QString count = value_of(i);
      bool ok = false;
      options.repeat = count.toInt(&ok);
      if (!ok || options.repeat < 0) {
        throw Stop{kBadCommandLine, "--repeat takes a whole number of at least 0, not \"" +
                                        count.toStdString() + "\""};
      }
    } else {
      throw Stop{kBadCommandLine, "unknown argument " + arg.toStdString()};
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
      const QByteArray line =
          QStringLiteral("MsgBox[%1] %2: %3\n").arg(buttons).arg(ToQ(title), ToQ(prompt)).toUtf8();
      std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
      std::fflush(stderr);
    }
    return host::kMsgBoxResultOk;
  }
  bool quiet = false;
};

// One JSON object a line for every call the control makes on the platform, "op" first.
class Trace final : public host::PlatformObserver {
 public:
  explicit Trace(std::FILE* out) : out_(out) {}

  void OnPropertyChanged(std::u16string_view key) override {
    Write("PropertyChanged", {{"key", ToQ(key)}});
  }
  void OnCls() override { Write("Cls", {}); }
  void OnCreateFont(const host::CreateFontArgs& args, host::Hfont font) override {
    QJsonArray values;
    for (std::int32_t number : args.numbers) values.append(number);
    values.append(QString::fromStdString(args.face_name));
    Write("CreateFontA", {{"args", values}, {"font", Handle(font)}});
  }
  void OnSelectObject(host::Hdc, host::Hgdiobj object) override {
    Write("SelectObject", {{"font", Handle(object)}});
  }
  void OnDeleteObject(host::Hgdiobj object) override {
    Write("DeleteObject", {{"font", Handle(object)}});
  }
  void OnPrint(std::u16string_view text, float x, float y, float x_after, float y_after) override {
    Write("Print",
          {{"text", ToQ(text)}, {"x", x}, {"y", y}, {"x_after", x_after}, {"y_after", y_after}});
  }
  void OnMsgBox(std::u16string_view text, int buttons, std::u16string_view title) override {
    Write("MsgBox", {{"text", ToQ(text)}, {"buttons", buttons}, {"title", ToQ(title)}});
  }
  void OnRaiseEvent(std::u16string_view event) override {
    Write("RaiseEvent", {{"event", ToQ(event)}});
  }

 private:
  static QJsonValue Handle(std::uintptr_t handle) { return static_cast<qint64>(handle); }

  void Write(const char* op, const QJsonObject& fields) {
    // QJsonObject orders its keys; the operation is put in front so that a line reads as a call.
    QByteArray line = "{\"op\":" + QJsonDocument(QJsonArray{QString::fromLatin1(op)})
                                       .toJson(QJsonDocument::Compact)
                                       .mid(1)
                                       .chopped(1);
    const QByteArray rest = QJsonDocument(fields).toJson(QJsonDocument::Compact);
    line += rest.size() > 2 ? "," + rest.mid(1) : QByteArray("}");
    line += '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), out_);
  }

  std::FILE* out_;
};

QString ValueText(const host::Variant& value) {
  struct {
    QString operator()(std::monostate) const { return {}; }
    QString operator()(bool b) const {
      return b ? QStringLiteral("true") : QStringLiteral("false");
    }
    QString operator()(std::int16_t v) const { return QString::number(v); }
    QString operator()(std::int32_t v) const { return QString::number(v); }
    QString operator()(float v) const { return QString::number(v, 'g', 9); }
    QString operator()(double v) const { return QString::number(v, 'g', 17); }
    QString operator()(const std::u16string& s) const { return ToQ(s); }
  } text;
  return std::visit(text, value);
}

std::int32_t Resolve(host::Dispatch& late, std::u16string_view name) {
  try {
    return late.GetIDOfName(name);
  } catch (const host::PlatformError& error) {
    throw Stop{kBadCommandLine,
               "unknown property " + ToQ(name).toStdString() + " (" + error.what() + ")"};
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
  std::optional<Trace> trace;
  if (options.trace) {
    std::FILE* out = stdout;
    if (options.trace_file) {
      trace_file.reset(std::fopen(QFile::encodeName(*options.trace_file).constData(), "w"));
      if (!trace_file) {
        throw Stop{kFailed, "cannot write the trace file " + options.trace_file->toStdString()};
      }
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
      host::LoadControls(container, options.load->toStdString());
    } catch (const host::PlatformError& error) {
      throw Stop{kFailed, error.what()};
    }
  }
  for (std::size_t i = 0; i < writes.size(); ++i) {
    try {
      late->Let(writes[i].first, writes[i].second);
    } catch (const host::PlatformError& error) {
      throw Stop{kBadCommandLine, "--set " + ToQ(options.sets[i].first).toStdString() + "=" +
                                      ToQ(options.sets[i].second).toStdString() + ": " +
                                      error.what()};
    }
  }
  if (options.repeat > 0) Repeat(*late, writes, options.repeat, messages);
  if (options.save) {
    try {
      host::SaveControls(container, options.save->toStdString());
    } catch (const host::PlatformError& error) {
      throw Stop{kFailed, error.what()};
    }
  }
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const QString line = ToQ(options.gets[i]) + QLatin1Char('=') + ValueText(late->Get(reads[i])) +
                         QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stdout);
  }
  if (options.out) {
    const QImage image = placed.control().surface().Composed();
    if (!image.save(*options.out, "PNG")) {
      throw Stop{kFailed, "cannot write the image " + options.out->toStdString()};
    }
  }
  std::fflush(stdout);
  return kRan;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
      std::fputs(kUsage, stdout);
      return kRan;
    }
  }
  // The command line is read before Qt takes the options it knows out of argv.
  QStringList args;
  for (int i = 0; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
  QGuiApplication app(argc, argv);
  try {
    return Run(Parse(args));
  } catch (const Stop& stop) {
    std::fprintf(stderr, "scrivet-render: %s\n", stop.message.c_str());
    if (stop.status == kBadCommandLine) std::fputs(kUsage, stderr);
    return stop.status;
  }
}
