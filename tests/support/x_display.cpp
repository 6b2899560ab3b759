/*
 * Runs programs against a private X server and takes pictures of their windows. A VirtualDisplay
 * starts Xvfb and learns its display name, XEnvironment turns that name into the environment for
 * client programs, and ShotOfProgram starts one there, waits for its window through FindWindow and
 * captures it with GrabWindow. The display must outlive the programs that use it. Finding and
 * grabbing rely on the command-line tools xwininfo and import, both run through Output, and
 * failures come back as an empty optional or a null image.
 */
#include "x_display.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace scrivet_test {

// Gives the program's standard output only if it ended normally with code 0 within 10 seconds. A
// program that cannot be started, crashes or takes too long gives nullopt.
std::optional<QString> Output(const QString& program, const QStringList& arguments,
                              const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    return std::nullopt;
  }
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Collects output in slices of up to 100 ms until `wanted` appears, the process stops running or
// 10 seconds pass. The result may therefore lack `wanted`, which the caller has to check, and may
// hold more text after it.
QByteArray ReadUntil(QProcess& process, QProcess::ProcessChannel channel, const char* wanted) {
  process.setReadChannel(channel);
  QByteArray read;
  QElapsedTimer waited;
  waited.start();
  while (!read.contains(wanted) && waited.elapsed() < 10000 &&
         process.state() == QProcess::Running) {
    process.waitForReadyRead(100);
    read += process.readAll();
  }
  return read;
}

VirtualDisplay::VirtualDisplay(QSize screen) {
  // With -displayfd the server picks a free display number itself and writes it to the given
  // descriptor, here standard output, once it accepts connections. Test programs running side by
  // side thus need not agree on numbers.
  server_.start(
      QStringLiteral("Xvfb"),
      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
       QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
       QStringLiteral("-nolisten"), QStringLiteral("tcp"),
       // No reset when its last client leaves: a test's programs come and go one after another,
       // and one that starts while the server resets finds none.
       QStringLiteral("-noreset")});
  if (!server_.waitForStarted(5000)) return;
  const QByteArray number = ReadUntil(server_, QProcess::StandardOutput, "\n");
  // The newline proves that the number is complete; without it, "1" could be the start of "12".
  // The output "99\n" becomes ":99".
  if (number.contains('\n')) name_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
}

VirtualDisplay::~VirtualDisplay() {
  server_.terminate();
  // Asks politely first, and kills only a server that is still there after 3 seconds. The last
  // wait reaps a killed one before server_ is destroyed.
  if (!server_.waitForFinished(3000)) server_.kill();
  server_.waitForFinished();
}

QProcessEnvironment XEnvironment(const VirtualDisplay& display, double scale) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display.name());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  if (scale != 1) environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
  return environment;
}

std::optional<XWindow> FindWindow(const QString& title, const QProcessEnvironment& environment,
                                  const QProcess& program) {
  QElapsedTimer waited;
  waited.start();
  // A program needs time to open its window, and until then xwininfo fails and Output gives
  // nullopt, so a miss only means another try after 100 ms.
  while (waited.elapsed() < 15000 && program.state() == QProcess::Running) {
    const auto info =
        Output(QStringLiteral("xwininfo"), {QStringLiteral("-name"), title}, environment);
    if (info) {
      const auto id = QRegularExpression(QStringLiteral("Window id: (0x[0-9a-f]+)")).match(*info);
      const auto width = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(*info);
      const auto height = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(*info);
      if (id.hasMatch() && width.hasMatch() && height.hasMatch()) {
        return XWindow{id.captured(1),
                       QSize(width.captured(1).toInt(), height.captured(1).toInt())};
      }
    }
    QThread::msleep(100);
  }
  return std::nullopt;
}

QImage GrabWindow(const XWindow& window, const QProcessEnvironment& environment) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("window.png"));
  if (!Output(QStringLiteral("import"), {QStringLiteral("-window"), window.id, file},
              environment)) {
    return {};
  }
  // The pixels are loaded into memory before `dir` goes out of scope and removes the file. A file
  // that cannot be read gives a null image.
  return QImage(file).convertToFormat(QImage::Format_RGB32);
}

QImage ShotOfProgram(const QString& program, const QString& title,
                     const QProcessEnvironment& environment, int settle_ms) {
  QProcess process;
  process.setProcessEnvironment(environment);
  // The program's error output shows up in the test's own, where its messages can explain a
  // missing window.
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, {});
  if (!process.waitForStarted(5000)) return {};
  QImage shot;
  if (const std::optional<XWindow> window = FindWindow(title, environment, process)) {
    // A window can be found before its content is painted, so the caller chooses how long to let
    // it settle.
    QThread::msleep(static_cast<unsigned long>(settle_ms));
    shot = GrabWindow(*window, environment);
  }
  // Reached with or without a window, so the program is not left running; if it outlasts the 5
  // seconds, QProcess kills it on destruction.
  process.terminate();
  process.waitForFinished(5000);
  return shot;
}

}  // namespace scrivet_test
