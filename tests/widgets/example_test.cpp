// The example program, built in this tree as it builds against the installed package: its
// window's picture, taken with --grab in a real X window (Xvfb) and offscreen, holds exactly the
// picture the headless host renders for the same settings.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

#include "test_programs.h"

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
  const QString xvfb_run = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  ASSERT_FALSE(xvfb_run.isEmpty()) << "xvfb-run is missing";
  const Run runs[] = {
      {"xcb",
       xvfb_run,
       // From display :140 up, apart from the other tests' servers that start at the same time.
       {QStringLiteral("-a"), QStringLiteral("-n"), QStringLiteral("140"), QStringLiteral("-s"),
        QStringLiteral("-screen 0 640x480x24 -nolisten tcp"), example}},
      {"offscreen", example, {}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.platform);
    const QString grab = dir.filePath(QStringLiteral("grab-%1.png").arg(run.platform));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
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
