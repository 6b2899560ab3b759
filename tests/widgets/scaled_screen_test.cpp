// The widget on a screen whose device pixel ratio is not 1, as CTest runs this program on an X
// server with QT_SCALE_FACTOR set (widget_tests_on_x11_at_ratio_*).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <vector>

#include "image_comparison.h"
#include "widgets/scrivet_widget.h"

namespace {

using scrivet::ScrivetWidget;

// The regions the control's view (the widget's child) is asked to paint.
class PaintRegions : public QObject {
 public:
  explicit PaintRegions(QWidget* view) { view->installEventFilter(this); }
  std::vector<QRegion> taken;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) taken.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
};

QImage RGB(const QImage& image) {
  return image.convertToFormat(QImage::Format_RGB32);
}

// The window shows the widget's image(ratio) pixel for pixel, the control's layout kept, after
// every pass; each pass repaints the area it changed, not the whole control.
TEST(ScrivetWidgetOnAScaledScreen, ShowsItsImageAtTheRatioAndRepaintsWhatAPassChanged) {
  QWidget window;
  auto* widget = new ScrivetWidget;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(9, 9, 9, 9);  // at 1.5 the control starts between two pixels
  layout->addWidget(widget);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const qreal ratio = widget->devicePixelRatioF();
  if (ratio == 1) GTEST_SKIP() << "run with QT_SCALE_FACTOR other than 1";
  ASSERT_EQ(widget->size(), QSize(320, 240));  // logical pixels, as at 1

  QWidget* view = widget->childAt(10, 10);
  ASSERT_NE(view, nullptr);
  PaintRegions regions(view);
  widget->setDrawX(900);
  widget->setDrawY(1800);
  widget->setCaption(QStringLiteral("<w=7>Hello <i>ratio</i> <u>and</u> <t=qbcolor(9)>turning"));
  QTest::qWait(50);
  for (const int rotate : {150, 300}) {
    SCOPED_TRACE(rotate);
    regions.taken.clear();
    widget->setRotate(rotate);  // a pass that turns the caption
    QTest::qWait(50);
    ASSERT_FALSE(regions.taken.empty());
    const QRect repainted = regions.taken.back().boundingRect();
    EXPECT_LT(repainted.width() * repainted.height(), 320 * 240 / 2) << "the whole control";

    // The window's own pixels where the widget is, against image(ratio).
    const QImage shown = RGB(window.screen()->grabWindow(window.winId()).toImage());
    const QImage image = RGB(widget->image(ratio));
    const QPointF at = QPointF(widget->mapTo(&window, QPoint(0, 0))) * ratio;
    const QImage part = shown.copy(QRect(at.toPoint(), image.size()));
    // At a fractional ratio the widget starts between two device pixels: the window draws it for
    // that phase, the image for none, and the first device pixel is shared with the margin.
    const QImage inner = part.copy(2, 2, image.width() - 4, image.height() - 4);
    const QImage expected = image.copy(2, 2, image.width() - 4, image.height() - 4);
    const bool whole = at == at.toPoint();
    const double mean = scrivet_test::MeanDifference(inner, expected);
    if (mean > (whole ? 0 : 1.5)) scrivet_test::WriteComparisonImages("window", inner, expected);
    if (whole) {
      EXPECT_EQ(mean, 0);
    } else {
      EXPECT_LT(mean, 1.5);
    }
    EXPECT_LT(scrivet_test::UniformInkBlockShare(inner), 0.5);
  }
}

}  // namespace
