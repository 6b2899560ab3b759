#include "host/application.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "runtime/quiet_messages.h"
#include "runtime/runtime_directory.h"

namespace host {

struct HeadlessApplication::State {
  std::unique_ptr<QCoreApplication> application;
};

HeadlessApplication::HeadlessApplication(int& argc, char** argv, ApplicationKind kind)
    : state_(std::make_unique<State>()) {
  EnsureRuntimeDirectory();
  InstallQuietMessageHandler();
  if (kind == ApplicationKind::kWithGraphics) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    state_->application = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    state_->application = std::make_unique<QCoreApplication>(argc, argv);
  }
}

HeadlessApplication::~HeadlessApplication() = default;

}  // namespace host
