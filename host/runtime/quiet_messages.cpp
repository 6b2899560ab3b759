#include "runtime/quiet_messages.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace host {
namespace {

QtMessageHandler previous_handler = nullptr;

// Text is shaped without OpenType for such a script and falls back to another face for a
// missing family: both are drawn, so a user has nothing to act on.
bool Handled(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtWarningMsg && type != QtInfoMsg && type != QtDebugMsg) return false;
  if (message.trimmed().startsWith(QLatin1String("OpenType support missing for"))) return true;
  return context.category != nullptr && std::strcmp(context.category, "qt.qpa.fonts") == 0;
}

void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (Handled(type, context, message)) return;
  if (previous_handler != nullptr) {
    previous_handler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

void InstallQuietMessageHandler() {
  static std::once_flag once;
  std::call_once(once, [] { previous_handler = qInstallMessageHandler(QuietHandler); });
}

}  // namespace host
