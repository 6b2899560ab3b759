// A window with the Scrivet control, a line edit whose text becomes the control's caption as
// you type, and a slider that turns it. With --grab FILE the program saves the window's
// picture to FILE once it is shown, and exits.
#include <QApplication>
#include <QCommandLineParser>
#include <QFormLayout>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>

#include "host/qt_embedding.h"
#include "widgets/scrivet_widget.h"

int main(int argc, char** argv) {
  // Qt would abort on a display where nothing listens, and wait for ever on one that never
  // answers: the platform asks it first.
  if (const auto fault = host::UnreachableDisplay()) {
    std::fprintf(stderr, "scrivet-qt-widget: %s\n", fault->c_str());
    return 1;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("scrivet-qt-widget"));
  QCommandLineParser options;
  options.setApplicationDescription(QStringLiteral("The Scrivet control in a Qt window."));
  options.addHelpOption();
  const QCommandLineOption grab(QStringLiteral("grab"),
                                QStringLiteral("Save the window's picture to FILE and exit."),
                                QStringLiteral("FILE"));
  options.addOption(grab);
  options.process(application);

  QWidget window;
  window.setWindowTitle(QStringLiteral("Scrivet in a Qt window"));
  auto* scrivet = new scrivet::ScrivetWidget;
  auto* caption = new QLineEdit(QStringLiteral("<w=7>Hello <i>widget</i> <t=qbcolor(9)>turning"));
  auto* rotate = new QSlider(Qt::Horizontal);
  rotate->setRange(-1800, 1800);  // tenths of a degree
  rotate->setPageStep(150);

  auto* controls = new QFormLayout;
  controls->addRow(QStringLiteral("&Caption"), caption);
  controls->addRow(QStringLiteral("&Rotate"), rotate);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(scrivet, 0, Qt::AlignHCenter);
  layout->addLayout(controls);

  QObject::connect(caption, &QLineEdit::textChanged, scrivet, &scrivet::ScrivetWidget::setCaption);
  QObject::connect(rotate, &QSlider::valueChanged, scrivet, &scrivet::ScrivetWidget::setRotate);
  scrivet->setBorderStyle(scrivet::ScrivetWidget::Fixed_Single);
  scrivet->setDrawX(900);
  scrivet->setDrawY(2400);
  rotate->setValue(150);
  scrivet->setCaption(caption->text());
  caption->setCursorPosition(0);
  window.show();

  if (!options.isSet(grab)) return QApplication::exec();

  // The picture is taken once the window is on the screen, from the widgets themselves.
  const QString file = options.value(grab);
  int status = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!window.windowHandle() || !window.windowHandle()->isExposed()) return;
    poll.stop();
    if (!window.grab().save(file)) {
      std::fprintf(stderr, "scrivet-qt-widget: cannot write %s\n", qPrintable(file));
      status = 1;
    }
    QApplication::exit(status);
  });
  poll.start(20);
  QTimer::singleShot(10000, [&] {
    std::fprintf(stderr, "scrivet-qt-widget: the window was never shown\n");
    QApplication::exit(1);
  });
  QApplication::exec();
  return status;
}
