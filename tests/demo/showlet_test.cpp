// The real showlet in a virtual X server: its window, its title, and two screenshots that show
// the credit line standing upright at the left and the sample line turning.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

#include "demo_test_env.h"
#include "image_comparison.h"
#include "test_programs.h"
#include "x_display.h"

namespace {

constexpr char kTitle[] = "Scrivet ActiveX Control Demo";

using scrivet_test::Output;
using scrivet_test::ReadUntil;
using scrivet_test::VirtualDisplay;

// The bounding box of the ink (dark or coloured pixels) in a region of the window.
QRect InkIn(const QImage& image, const QRect& region) {
  QRect ink;
  for (int y = region.top(); y <= region.bottom(); ++y) {
    for (int x = region.left(); x <= region.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() < 160 || c.green() < 160 || c.blue() < 160) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

int DifferingPixels(const QImage& a, const QImage& b, const QRect& region) {
  int differing = 0;
  for (int y = region.top(); y <= region.bottom(); ++y) {
    for (int x = region.left(); x <= region.right(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) ++differing;
    }
  }
  return differing;
}

TEST(Showlet, RunsInARealWindowWithItsTitleAndTurnsTheSampleLine) {
  VirtualDisplay display;
  ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";

  const QProcessEnvironment environment = scrivet_test::XEnvironment(display);
  QProcess showlet;
  showlet.setProcessEnvironment(environment);
  showlet.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  showlet.start(QString::fromStdString(scrivet_test::BuildDir() + "/bin/showlet"), {});
  ASSERT_TRUE(showlet.waitForStarted(5000));

  // The window, found by its title.
  const auto window = scrivet_test::FindWindow(QLatin1String(kTitle), environment, showlet);
  ASSERT_TRUE(window) << "no window titled \"" << kTitle << "\" appeared";
  const QString id = window->id;
  // The client area of 4785 x 3570 twips is 319 x 238 pixels.
  EXPECT_EQ(window->size, QSize(319, 238));
  const auto name =
      Output(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME")},
             environment);
  ASSERT_TRUE(name);
  EXPECT_TRUE(name->contains(QStringLiteral("\"%1\"").arg(QLatin1String(kTitle))))
      << name->toStdString();

  // Two screenshots 400 ms apart, after the first ticks have painted.
  QThread::msleep(500);
  QImage images[2];
  for (int i = 0; i < 2; ++i) {
    if (i == 1) QThread::msleep(400);
    images[i] = scrivet_test::GrabWindow(*window, environment);
    ASSERT_EQ(images[i].size(), QSize(319, 238));
  }
  showlet.terminate();
  showlet.waitForFinished(5000);

  for (const QImage& image : images) {
    // The credit line: one tall, narrow column of ink against the left edge, from about the
    // credit's Y (3000 twips, 200 pixels) upwards.
    const QRect credit = InkIn(image, QRect(0, 0, 40, 238));
    ASSERT_FALSE(credit.isEmpty());
    EXPECT_LE(credit.left(), 3);
    EXPECT_LE(credit.width(), 20);
    EXPECT_GE(credit.height(), 100);
    EXPECT_NEAR(credit.bottom(), 200, 6);
    // The sample line stands in the middle of the control.
    EXPECT_FALSE(InkIn(image, QRect(60, 20, 259, 200)).isEmpty());
  }
  // Between the two shots the sample line has turned (at least two ticks of 20 degrees); the
  // credit line has not moved.
  EXPECT_GT(DifferingPixels(images[0], images[1], QRect(60, 0, 259, 238)), 100);
  EXPECT_EQ(DifferingPixels(images[0], images[1], QRect(0, 0, 40, 238)), 0);
}

// On a screen scaled by two the window has twice the pixels on each side and the caption is
// drawn at them, not enlarged: few of its ink's aligned 2 x 2 blocks are one colour (every one
// is in the picture at ratio 1 enlarged pixel for pixel), and the window reduced by half is the
// window at ratio 1 where the caption stands still, the credit line.
TEST(Showlet, OnAScreenScaledByTwoTheCaptionIsDrawnAtTheScreensPixels) {
  VirtualDisplay display(QSize(1280, 1024));
  ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
  QImage shots[2];
  for (const int ratio : {1, 2}) {
    // After the first ticks have painted.
    shots[ratio - 1] = scrivet_test::ShotOfProgram(
        QString::fromStdString(scrivet_test::BuildDir() + "/bin/showlet"), QLatin1String(kTitle),
        scrivet_test::XEnvironment(display, ratio), 500);
    ASSERT_EQ(shots[ratio - 1].size(), QSize(319, 238) * ratio) << "at a ratio of " << ratio;
  }
  const QImage enlarged = shots[0].scaled(shots[1].size());
  EXPECT_EQ(scrivet_test::UniformInkBlockShare(enlarged), 1.0);
  EXPECT_LT(scrivet_test::UniformInkBlockShare(shots[1]), 0.5);
  const QImage reduced =
      shots[1].scaled(shots[0].size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QRect credit(0, 0, 40, 238);
  const double mean = scrivet_test::MeanDifference(reduced.copy(credit), shots[0].copy(credit));
  if (mean >= 4) scrivet_test::WriteComparisonImages("credit", reduced, shots[0]);
  EXPECT_LT(mean, 4) << "the credit line reduced differs from the window's at ratio 1";
  // The sample line is there at both ratios.
  EXPECT_FALSE(InkIn(reduced, QRect(60, 20, 259, 200)).isEmpty());
}

}  // namespace

namespace {

struct Ended {
  int status;  // -1 when it did not end in time or ended by a signal
  QString out;
  QString err;
};

// showlet run as from a terminal without a display: no DISPLAY, no Wayland, no platform chosen.
Ended RunShowletWithoutDisplay(const QStringList& arguments, const QString& registry) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(name);
  }
  environment.insert("SCRIVET_REGISTRY", registry);
  QProcess showlet;
  showlet.setProcessEnvironment(environment);
  showlet.start(QString::fromStdString(scrivet_test::BuildDir() + "/bin/showlet"), arguments);
  if (!showlet.waitForFinished(10000)) {
    showlet.kill();
    showlet.waitForFinished();
    return {-1, {}, {}};
  }
  return {showlet.exitStatus() == QProcess::NormalExit ? showlet.exitCode() : -1,
          QString::fromUtf8(showlet.readAllStandardOutput()),
          QString::fromUtf8(showlet.readAllStandardError())};
}

TEST(ShowletCommandLine, StartUpErrorsWithoutADisplayEndTheProgram) {
  const QString registry = QString::fromStdString(scrivet_test::RegistryFile());
  const struct {
    QStringList arguments;
    QString registry;
    const char* error;
  } cases[] = {
      {{"/no/such/window.form"},
       registry,
       "Run-time error '53': File not found: '/no/such/window.form'"},
      {{}, "/no/such/registry.json", "Run-time error '429': ActiveX component can't create object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const Ended ended = RunShowletWithoutDisplay(c.arguments, c.registry);
    EXPECT_EQ(ended.status, 1);
    EXPECT_TRUE(ended.err.contains(c.error)) << ended.err.toStdString();
  }
}

// The X display 127.0.0.1:N on the first free N from 150, held for the test. Listening, the
// system completes every connection to it and nobody ever answers one; only bound, it refuses
// every connection, and no other program can start listening there meanwhile.
class SilentDisplay {
 public:
  enum class Mode { kListening, kRefusing };
  explicit SilentDisplay(Mode mode) {
    for (number_ = 150; number_ < 250; ++number_) {
      socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<std::uint16_t>(6000 + number_));
      if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          (mode == Mode::kRefusing || ::listen(socket_, 8) == 0)) {
        return;
      }
      ::close(socket_);
    }
    socket_ = -1;
  }
  ~SilentDisplay() {
    if (socket_ >= 0) ::close(socket_);
  }
  SilentDisplay(const SilentDisplay&) = delete;
  SilentDisplay& operator=(const SilentDisplay&) = delete;

  bool held() const { return socket_ >= 0; }
  QString name() const { return QStringLiteral("127.0.0.1:%1").arg(number_); }

 private:
  int number_ = 0;
  int socket_ = -1;
};

// Every windowed program, given a display where nothing listens or one that never answers, ends
// at once with the reason instead of aborting inside Qt or waiting for ever.
TEST(WindowedPrograms, ADisplayThatIsNotThereOrDoesNotAnswerEndsThemWithTheReason) {
  QStringList programs{QString::fromStdString(scrivet_test::BuildDir() + "/bin/showlet")};
#ifdef SCRIVET_QT_WIDGET_EXAMPLE
  programs << QString::fromStdString(scrivet_test::BuildDir() + "/bin/scrivet-qt-widget");
#endif
  const SilentDisplay silent(SilentDisplay::Mode::kListening);
  ASSERT_TRUE(silent.held());
  const SilentDisplay gone(SilentDisplay::Mode::kRefusing);
  ASSERT_TRUE(gone.held());
  const struct {
    QString display;
    QString reason;
  } cases[] = {
      {gone.name(), "the display " + gone.name() +
                        " cannot be opened: no X server there accepts a connection\n"},
      {silent.name(), "the display " + silent.name() +
                          " does not answer: its X server accepted the connection and has not "
                          "replied in 2 seconds\n"},
  };
  for (const QString& program : programs) {
    for (const auto& c : cases) {
      SCOPED_TRACE((program + " on " + c.display).toStdString());
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.remove("QT_QPA_PLATFORM");
      environment.insert("DISPLAY", c.display);
      environment.insert("SCRIVET_REGISTRY", QString::fromStdString(scrivet_test::RegistryFile()));
      QProcess run;
      run.setProcessEnvironment(environment);
      QElapsedTimer timer;
      timer.start();
      run.start(program, {});
      const bool ended = run.waitForFinished(15000);
      const qint64 ms = timer.elapsed();
      if (!ended) run.kill(), run.waitForFinished();
      EXPECT_TRUE(ended && run.exitStatus() == QProcess::NormalExit);
      EXPECT_EQ(run.exitCode(), 1);
      EXPECT_LT(ms, 5000);
      EXPECT_TRUE(QString::fromUtf8(run.readAllStandardError()).endsWith(c.reason));
    }
  }
}

// Offscreen, the control's message boxes are answered on standard error and the program runs on.
TEST(ShowletCommandLine, WithoutADisplayBoxesAreAnsweredOnStandardError) {
  QTemporaryDir folder;
  const QString form = folder.filePath("picture.form");
  QFile file(form);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"format": "scrivet-form", "name": "Form1", "caption": "Boxes",
    "controls": [{"name": "Scrivet1", "progid": "Scrivet_Control_Demo.Scrivet",
      "properties": [{"key": "Picture", "type": "string", "value": "/no/such/picture.png"}]}],
    "timers": [{"name": "Timer1", "interval": 150, "enabled": true}]})");
  file.close();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(name);
  }
  environment.insert("SCRIVET_REGISTRY", QString::fromStdString(scrivet_test::RegistryFile()));
  QProcess showlet;
  showlet.setProcessEnvironment(environment);
  showlet.start(QString::fromStdString(scrivet_test::BuildDir() + "/bin/showlet"), {form});
  ASSERT_TRUE(showlet.waitForStarted(5000));
  const QString err =
      QString::fromUtf8(ReadUntil(showlet, QProcess::StandardError, "  cause: File not found"));
  // The timer's ticks go on after the boxes: the program was not left waiting on one.
  QThread::msleep(500);
  const bool running = showlet.state() == QProcess::Running;
  showlet.terminate();
  showlet.waitForFinished(5000);
  EXPECT_TRUE(
      err.contains("MsgBox[16] Error: Error reading properties in Scrivet1. Aborting...\n"
                   "  cause: File not found: '/no/such/picture.png' (53)\n"))
      << err.toStdString();
  EXPECT_TRUE(running);
}

TEST(ShowletCommandLine, HelpVersionAndBadArguments) {
  const QString registry = QString::fromStdString(scrivet_test::RegistryFile());
  Ended ended = RunShowletWithoutDisplay({"--help"}, registry);
  EXPECT_EQ(ended.status, 0);
  EXPECT_TRUE(ended.out.startsWith("Usage: showlet [FORM]\n")) << ended.out.toStdString();
  ended = RunShowletWithoutDisplay({"-V"}, registry);
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.out, "showlet (Scrivet) " SCRIVET_VERSION "\n");
  ended = RunShowletWithoutDisplay({"--geometry", "10x10"}, registry);
  EXPECT_EQ(ended.status, 2);
  EXPECT_EQ(ended.err,
            "showlet: unknown option '--geometry'\nTry 'showlet --help' for more information.\n");
  ended = RunShowletWithoutDisplay({"a.form", "b.form"}, registry);
  EXPECT_EQ(ended.status, 2);
  EXPECT_EQ(ended.err,
            "showlet: unexpected argument 'b.form'\nTry 'showlet --help' for more information.\n");
}

}  // namespace
