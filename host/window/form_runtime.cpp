// The form runtime: a form file becomes a top-level window with its placed controls and its
// timers; the program's handlers run on the window's thread.
#include "host/form_runtime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <vector>

#include "common/qt_text.h"
#include "common/units.h"
#include "host/component.h"
#include "host/container.h"
#include "host/errors.h"
#include "host/form.h"
#include "host/message_service.h"
#include "host/qt_embedding.h"
#include "host/runtime.h"
#include "host/snapshot.h"
#include "host/types.h"
#include "runtime/font_configuration.h"
#include "runtime/quiet_messages.h"
#include "runtime/runtime_directory.h"
#include "window/control_view.h"
#include "window/message_box.h"

namespace host {
namespace {

// The platform's default window font, measured as if on a 96 dpi screen whatever the screen.
class WindowFont {
 public:
  WindowFont() : device_(1, 1, QImage::Format_ARGB32_Premultiplied) {
    constexpr int kDotsPerMeter = 3780;  // 96 dpi
    device_.setDotsPerMeterX(kDotsPerMeter);
    device_.setDotsPerMeterY(kDotsPerMeter);
    font_.setFamily(QStringLiteral("Liberation Sans"));
    font_.setPointSizeF(8);
  }
  // Whole pixels, as the classic text extent; several lines measure as the widest.
  float Width(std::u16string_view text) const {
    const QFontMetrics metrics(font_, &device_);
    int widest = 0;
    for (const QString& line : Lines(text))
      widest = std::max(widest, metrics.horizontalAdvance(line));
    return static_cast<float>(widest * kTwipsPerPixel);
  }
  float Height(std::u16string_view text) const {
    const QFontMetrics metrics(font_, &device_);
    return static_cast<float>(metrics.height() * Lines(text).size() * kTwipsPerPixel);
  }
  const QFont& font() const { return font_; }

 private:
  static QStringList Lines(std::u16string_view text) {
    QString all = ToQString(text);
    all.remove(u'\r');
    return all.split(u'\n');
  }
  QImage device_;
  QFont font_;
};

// An error that left a program's handler: shown as the classic runtime shows it, and the
// program ends.
void ReportUntrapped(const std::exception& error) {
  int number = 0;
  if (const auto* platform = dynamic_cast<const PlatformError*>(&error)) {
    number = static_cast<int>(platform->number());
  }
  const QString text =
      QStringLiteral("Run-time error '%1':\n\n%2").arg(number).arg(QString::fromUtf8(error.what()));
  std::fprintf(stderr, "%s\n", text.simplified().toLocal8Bit().constData());
  // Where nobody can answer a box (no display), the line above is the whole report.
  if (CurrentMessageService() == nullptr) return;
  const QString title = QCoreApplication::applicationName();
  MsgBox(text.toStdU16String(), kMsgBoxCritical, title.toStdU16String());
}

class FormImpl final : public Form {
 public:
  FormImpl(const FormDesign& design, FormProgram& program) : program_(program), name_(design.name) {
    window_ = std::make_unique<QWidget>();
    window_->setWindowTitle(ToQString(design.caption));
    window_->setFont(font_.font());
    window_->resize(TwipsToPixels(design.client_width), TwipsToPixels(design.client_height));
    for (const ControlDesign& control : design.controls) Place(control);
    for (const TimerDesign& timer : design.timers) AddTimer(timer);
  }

  ~FormImpl() override {
    // The views and timers go first, the controls after them, and the libraries last.
    timers_.clear();
    window_.reset();
    bound_.clear();
  }

  std::u16string Name() const override { return name_; }
  std::u16string Caption() const override { return window_->windowTitle().toStdU16String(); }
  void SetCaption(std::u16string_view caption) override {
    window_->setWindowTitle(ToQString(caption));
  }
  float TextWidth(std::u16string_view text) const override { return font_.Width(text); }
  float TextHeight(std::u16string_view text) const override { return font_.Height(text); }

  Dispatch& Controls(std::u16string_view name) override {
    PlacedControl* placed = container_.Find(name);
    if (!placed) {
      throw PlatformError(ErrorNumber::kNoSuchMember, "No control named " +
                                                          ToQString(name).toStdString() + " on " +
                                                          ToQString(name_).toStdString());
    }
    auto& bound = bound_[placed];
    if (!bound) bound = LateBound(*placed);
    return *bound;
  }

  void Close() override { window_->close(); }

  void Show() {
    window_->show();
    for (auto& timer : timers_) {
      if (timer.enabled && timer.interval > 0) timer.timer->start();
    }
  }

  QWidget& window() { return *window_; }
  bool failed() const { return failed_; }

 private:
  struct Timer {
    std::u16string name;
    bool enabled;
    int interval;
    std::unique_ptr<QTimer> timer;
  };

  void Place(const ControlDesign& design) {
    if (design.progid.empty()) {
      throw PlatformError(ErrorNumber::kInvalidFileFormat,
                          "The control " + ToQString(design.name).toStdString() +
                              " names no programmatic identifier");
    }
    PlacedControl& placed = container_.Place(CreateControl(design.progid), design.name);
    // Its view draws at the window's device pixel ratio from the record of what the control
    // painted, which must begin before the restore paints.
    RecordDrawing(placed.control());
    placed.Move(design.left, design.top);
    // The control may answer a size of its own; it reads back as the control holds it. A
    // design without a size in twips takes it from the platform's extents.
    const float width = design.width > 0 ? design.width : FromExtent(design, u"_extentx");
    const float height = design.height > 0 ? design.height : FromExtent(design, u"_extenty");
    if (width > 0) placed.SetWidth(width);
    if (height > 0) placed.SetHeight(height);
    RestoreControl(placed, design);
    views_.push_back(new ControlView(placed, window_.get()));
  }

  // An extent in HIMETRIC as twips, or 0 when the design has none that is a number.
  static float FromExtent(const ControlDesign& design, std::u16string_view key) {
    const Variant* extent = design.properties.Find(key);
    const auto* himetric = extent ? std::get_if<std::int32_t>(extent) : nullptr;
    return himetric && *himetric > 0 ? HimetricToTwips(*himetric) : 0.0f;
  }

  void AddTimer(const TimerDesign& design) {
    Timer timer{design.name, design.enabled, design.interval, std::make_unique<QTimer>()};
    timer.timer->setInterval(design.interval);
    timer.timer->setTimerType(Qt::PreciseTimer);
    const std::u16string name = design.name;
    QObject::connect(timer.timer.get(), &QTimer::timeout, window_.get(),
                     [this, name] { Tick(name); });
    timers_.push_back(std::move(timer));
  }

  void Tick(const std::u16string& timer) {
    // One event at a time: a modal box inside a handler runs the event loop, and the ticks
    // that fall due meanwhile are dropped rather than stacked inside it.
    if (in_handler_ || failed_) return;
    in_handler_ = true;
    try {
      program_.Timer(*this, timer);
    } catch (const std::exception& error) {
      Fail(error);
    }
    in_handler_ = false;
  }

  void Fail(const std::exception& error) {
    failed_ = true;
    for (auto& timer : timers_) timer.timer->stop();
    ReportUntrapped(error);
    QCoreApplication::exit(1);
  }

  FormProgram& program_;
  std::u16string name_;
  WindowFont font_;
  Container container_;
  std::map<PlacedControl*, std::unique_ptr<Dispatch>> bound_;
  std::unique_ptr<QWidget> window_;  // the top-level window: closing it ends the program
  std::vector<ControlView*> views_;  // children of the window
  std::vector<Timer> timers_;
  bool in_handler_ = false;
  bool failed_ = false;
};

}  // namespace

// Without a display to show on, the window runs offscreen rather than not at all.
bool ChooseOffscreenWithoutDisplay(const char* program) {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    return false;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const char* slash = program ? std::strrchr(program, '/') : nullptr;
  std::fprintf(stderr, "%s: no display is set (DISPLAY is empty): the window runs offscreen\n",
               slash ? slash + 1 : (program ? program : "form"));
  return true;
}

// Before the application exists: a runtime folder, offscreen drawing without a display, a display
// that answers, and the font configuration.
void PrepareEnvironment(const char* program) {
  EnsureRuntimeDirectory();
  InstallQuietMessageHandler();
  ChooseOffscreenWithoutDisplay(program);
  // Before anything is loaded that only the application would release.
  if (const auto fault = UnreachableDisplay()) {
    throw PlatformError(ErrorNumber::kAutomation, "No window can be shown: " + *fault);
  }
  LoadFontConfiguration();
}

// The program's own QApplication when it has made one (a Qt host), otherwise a new one. Windows
// cannot live in an application without widgets, so a bare QGuiApplication or QCoreApplication
// is refused with a clear error rather than left to abort on the first window.
std::unique_ptr<QApplication> MakeApplicationUnlessThere(int& argc, char** argv) {
  if (QCoreApplication* existing = QCoreApplication::instance()) {
    if (!qobject_cast<QApplication*>(existing)) {
      throw PlatformError(ErrorNumber::kAutomation,
                          "Windows need a QApplication, and the program has made a " +
                              std::string(existing->metaObject()->className()));
    }
    return nullptr;
  }
  PrepareEnvironment(argc > 0 ? argv[0] : nullptr);
  return std::make_unique<QApplication>(argc, argv);
}

struct FormApplication::Impl {
  Impl(int& argc, char** argv) : app(MakeApplicationUnlessThere(argc, argv)) {
    previous = CurrentMessageService();
    // A modal box on a screen nobody sees would wait forever: offscreen, boxes are answered
    // with OK and written to standard error instead.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
      SetMessageService(&boxes);
    }
  }
  ~Impl() { SetMessageService(previous); }

  std::unique_ptr<FormImpl> Open(const std::string& path, FormProgram& program) {
    auto form = std::make_unique<FormImpl>(ReadFormFile(path), program);
    program.Form_Load(*form);
    return form;
  }

  std::unique_ptr<QApplication> app;  // null inside the host's own application
  GuiMessageService boxes;
  MessageService* previous = nullptr;
};

FormApplication::FormApplication(int& argc, char** argv)
    : impl_(std::make_unique<Impl>(argc, argv)) {}
FormApplication::~FormApplication() = default;

std::unique_ptr<Form> FormApplication::Open(const std::string& form_path, FormProgram& program) {
  return impl_->Open(form_path, program);
}

int FormApplication::Run(const std::string& form_path, FormProgram& program) {
  std::unique_ptr<FormImpl> form;
  try {
    form = impl_->Open(form_path, program);
  } catch (const std::exception& error) {
    ReportUntrapped(error);
    return 1;
  }
  form->Show();
  const int status = QApplication::exec();
  const bool failed = form->failed();
  form.reset();
  return failed ? 1 : status;
}

std::string ProgramDirectory() {
  return QCoreApplication::applicationDirPath().toStdString();
}

}  // namespace host
