// The floor of a Qt program's start: a bare Qt program that draws the demonstration's two lines
// (the same face, size, styles, colours and turn) onto a white picture and saves it as a PNG,
// with nothing of Scrivet in it. bench/cold_start.py runs it beside scrivet-render and pango-view:
// what it needs is what any program on Qt needs for the job.
//   qt_text_png OUT.png
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qt_text_png OUT.png\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  QImage picture(321, 240, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::white);
  {
    QPainter painter(&picture);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);  // 10 points at 96 dpi
    painter.setFont(font);
    painter.setPen(QColor(0x0C, 0, 0));
    painter.translate(40, 200);
    painter.rotate(-90);
    painter.drawText(0, 0, QStringLiteral("Made with the Scrivet control"));
    painter.resetTransform();
    painter.translate(102, 112);
    painter.rotate(-20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(0, 0, QStringLiteral("This"));
    font.setBold(false);
    font.setItalic(true);
    painter.setFont(font);
    painter.drawText(36, 0, QStringLiteral("is"));
    font.setItalic(false);
    font.setUnderline(true);
    painter.setFont(font);
    painter.drawText(52, 0, QStringLiteral("a"));
    font.setUnderline(false);
    painter.setFont(font);
    painter.setPen(QColor(0xFF, 0, 0xFF));
    painter.drawText(66, 0, QStringLiteral("demo!"));
  }
  return picture.convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(argv[1])) ? 0
                                                                                              : 1;
}
