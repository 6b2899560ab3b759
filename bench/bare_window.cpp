// The yardstick for showlet's cost per tick: a bare Qt window of showlet's size that repaints
// all of itself every 150 ms and paints nothing but its background. bench/showlet_cpu.py runs it
// beside showlet under the same X server.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  window.setWindowTitle(QStringLiteral("bare window"));
  window.resize(319, 238);  // showlet's client area: 4785 x 3570 twips
  window.show();
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &window, [&window] { window.update(); });
  timer.start(150);
  return app.exec();
}
