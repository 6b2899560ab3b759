// Real windows in tests: a virtual X server of the test's own, and a program's window on it
// taken as the server shows it.
#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace scrivet_test {

// Runs a command to its end and returns its standard output, or nothing when it failed.
std::optional<QString> Output(const QString& program, const QStringList& arguments,
                              const QProcessEnvironment& environment);

// What a running process writes on one channel until it has written `wanted`, ends, or ten
// seconds pass.
QByteArray ReadUntil(QProcess& process, QProcess::ProcessChannel channel, const char* wanted);

// A virtual X server on a display it picks itself, stopped at the end of the test. The server
// chooses a free display and writes its number once it is ready (-displayfd), so two test
// programs starting servers at once never share one.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(QSize screen = QSize(640, 480));
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const QString& name() const { return name_; }

 private:
  QProcess server_;
  QString name_;
};

// The environment of a program on the display: the test's own (its registry among it), with
// DISPLAY and Qt's X11 platform, and the screen's scale factor when it is not 1.
QProcessEnvironment XEnvironment(const VirtualDisplay& display, double scale = 1);

// A top-level window on the display, found by its title.
struct XWindow {
  QString id;
  QSize size;
};
// Waits up to 15 seconds (or until `program` ends) for the window titled `title`.
std::optional<XWindow> FindWindow(const QString& title, const QProcessEnvironment& environment,
                                  const QProcess& program);
// The window's pixels as the X server shows them (a screenshot of the window), or a null image.
QImage GrabWindow(const XWindow& window, const QProcessEnvironment& environment);

// Starts the program in the environment, waits for its window titled `title`, lets it paint for
// `settle_ms` and ends it: the window as the server showed it then, or a null image when a step
// failed.
QImage ShotOfProgram(const QString& program, const QString& title,
                     const QProcessEnvironment& environment, int settle_ms);

}  // namespace scrivet_test
