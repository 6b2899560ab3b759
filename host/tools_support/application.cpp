#include "host/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

// Qt warns on every start when XDG_RUNTIME_DIR is unset (as under CI, cron or sudo) and then
// uses a private folder in /tmp. Make that folder ourselves, with the same owner-only rights,
// so that a headless run prints only its own output.
void EnsureRuntimeDirectory() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  const QByteArray path =
      QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(::getuid());
  ::mkdir(path.constData(), 0700);
  struct stat info {};
  if (::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
      (info.st_mode & 0077) == 0) {
    qputenv("XDG_RUNTIME_DIR", path);
  }
}

}  // namespace

struct HeadlessApplication::State {
  std::unique_ptr<QCoreApplication> application;
};

HeadlessApplication::HeadlessApplication(int& argc, char** argv, ApplicationKind kind)
    : state_(std::make_unique<State>()) {
  EnsureRuntimeDirectory();
  if (kind == ApplicationKind::kWithGraphics) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    state_->application = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    state_->application = std::make_unique<QCoreApplication>(argc, argv);
  }
}

HeadlessApplication::~HeadlessApplication() = default;

}  // namespace host
