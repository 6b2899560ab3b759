#include "host/application.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "host/errors.h"
#include "runtime/font_configuration.h"
#include "runtime/quiet_messages.h"
#include "runtime/runtime_directory.h"

namespace host {

struct HeadlessApplication::State {
  std::unique_ptr<QCoreApplication> application;
};

HeadlessApplication::HeadlessApplication(int& argc, char** argv, ApplicationKind kind)
    : state_(std::make_unique<State>()) {
  // Inside a program that has its application already, the platform uses that one: a second
  // would be refused by the toolkit.
  if (QCoreApplication* existing = QCoreApplication::instance()) {
    if (kind == ApplicationKind::kWithGraphics && !qobject_cast<QGuiApplication*>(existing)) {
      throw PlatformError(ErrorNumber::kAutomation,
                          "Surfaces and fonts need a QGuiApplication, and the program has made "
                          "a QCoreApplication");
    }
    return;
  }
  EnsureRuntimeDirectory();
  InstallQuietMessageHandler();
  if (kind == ApplicationKind::kWithGraphics) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    LoadFontConfiguration();  // only a program that draws reads fonts
    state_->application = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    state_->application = std::make_unique<QCoreApplication>(argc, argv);
  }
}

HeadlessApplication::~HeadlessApplication() = default;

}  // namespace host
