// The example program, built in this tree as it builds against the installed package: its
// window's picture, taken with --grab in a real X window (Xvfb) and offscreen, holds exactly the
// picture the headless host renders for the same settings.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <optional>
#include <string_view>

#include "image_comparison.h"
#include "test_programs.h"
#include "x_display.h"

namespace {

// Where `part` lies in `whole`, if anywhere.
std::optional<QPoint> Find(const QImage& whole, const QImage& part) {
  for (int y = 0; y + part.height() <= whole.height(); ++y) {
    for (int x = 0; x + part.width() <= whole.width(); ++x) {
      bool same = true;
      for (int row = 0; same && row < part.height(); ++row) {
        const auto* a = reinterpret_cast<const QRgb*>(whole.constScanLine(y + row)) + x;
        const auto* b = reinterpret_cast<const QRgb*>(part.constScanLine(row));
        same = std::equal(a, a + part.width(), b);
      }
      if (same) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

QImage Rendered(const QTemporaryDir& dir) {
  const QString out = dir.filePath(QStringLiteral("rendered.png"));
  QProcess render;
  render.start(QString::fromStdString(scrivet_test::BuildDir() + "/bin/scrivet-render"),
               {QStringLiteral("--set"), QStringLiteral("BorderStyle=1"), QStringLiteral("--set"),
                QStringLiteral("DrawX=900"), QStringLiteral("--set"), QStringLiteral("DrawY=2400"),
                QStringLiteral("--set"), QStringLiteral("Rotate=150"), QStringLiteral("--set"),
                QStringLiteral("Caption=<w=7>Hello <i>widget</i> <t=qbcolor(9)>turning"),
                QStringLiteral("--out"), out});
  render.waitForFinished(20000);
  return QImage(out).convertToFormat(QImage::Format_RGB32);
}

TEST(QtWidgetExample, GrabsItsWindowWithTheControlsPictureInAnXWindowAndOffscreen) {
  QTemporaryDir dir;
  const QImage control = Rendered(dir);
  ASSERT_EQ(control.size(), QSize(320, 240));
  const QString example =
      QString::fromStdString(scrivet_test::BuildDir() + "/bin/scrivet-qt-widget");
  struct Run {
    const char* platform;
    QString program;
    QStringList arguments;
  };
  // A server of the test's own (-displayfd): xvfb-run -a picks a number by looking for lock
  // files, which two tests starting at once can both find free.
  const scrivet_test::VirtualDisplay display;
  ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
  const Run runs[] = {
      {"xcb", example, {}},
      {"offscreen", example, {}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.platform);
    const QString grab = dir.filePath(QStringLiteral("grab-%1.png").arg(run.platform));
    QProcess process;
    QProcessEnvironment environment = run.platform == std::string_view("xcb")
                                          ? scrivet_test::XEnvironment(display)
                                          : QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(run.platform));
    // Under the sanitizers: a buffer libdbus keeps past exit is not the example's leak.
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=" SCRIVET_WIDGET_TEST_DATA "/xcb-lsan.supp"));
    process.setProcessEnvironment(environment);
    process.start(run.program, run.arguments + QStringList{QStringLiteral("--grab"), grab});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QImage window = QImage(grab).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(window.isNull());
    // The window is wider and taller than the control: it holds the line edit and the slider.
    EXPECT_GT(window.height(), 240 + 40);
    EXPECT_TRUE(Find(window, control)) << "the control's picture is not in " << grab.toStdString();
  }
}

}  // namespace

namespace {

// On a screen scaled by two, the example's window as the X server shows it holds the control
// drawn at the screen's pixels: reduced by half it is the headless host's picture within a small
// tolerance, and few of its ink's aligned 2 x 2 blocks are one colour, where the picture
// enlarged pixel for pixel has all of them.
TEST(QtWidgetExample, OnAScreenScaledByTwoItsControlIsDrawnAtTheScreensPixels) {
  QTemporaryDir dir;
  const QImage control = Rendered(dir);
  ASSERT_EQ(control.size(), QSize(320, 240));
  scrivet_test::VirtualDisplay display(QSize(1280, 1024));
  ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
  QImage shots[2];
  for (const int ratio : {1, 2}) {
    QProcessEnvironment environment = scrivet_test::XEnvironment(display, ratio);
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=" SCRIVET_WIDGET_TEST_DATA "/xcb-lsan.supp"));
    shots[ratio - 1] = scrivet_test::ShotOfProgram(
        QString::fromStdString(scrivet_test::BuildDir() + "/bin/scrivet-qt-widget"),
        QStringLiteral("Scrivet in a Qt window"), environment, 500);
    ASSERT_FALSE(shots[ratio - 1].isNull()) << "no window of the example at a ratio of " << ratio;
  }
  const std::optional<QPoint> at = Find(shots[0], control);
  ASSERT_TRUE(at) << "the control's picture is not in the window at ratio 1";
  // Inside the border, which is two device pixels wide at ratio 2.
  const QImage doubled = shots[1].copy(QRect(*at * 2, QSize(640, 480)));
  EXPECT_EQ(scrivet_test::UniformInkBlockShare(control.scaled(640, 480).copy(2, 2, 636, 476)), 1.0);
  EXPECT_LT(scrivet_test::UniformInkBlockShare(doubled.copy(2, 2, 636, 476)), 0.5);
  const QImage reduced =
      doubled.scaled(control.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const double mean = scrivet_test::MeanDifference(reduced, control);
  if (mean >= 4) scrivet_test::WriteComparisonImages("reduced", reduced, control);
  EXPECT_LT(mean, 4);
}

}  // namespace
