#include "window/control_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

#include "common/units.h"
#include "host/container.h"
#include "host/message_service.h"
#include "host/types.h"
#include "surface/control_hosting.h"
#include "surface/pixel_areas.h"
#include "surface/surface.h"

namespace host {
namespace {

std::int16_t ButtonValue(Qt::MouseButtons buttons) {
  std::int16_t value = 0;
  if (buttons & Qt::LeftButton) value |= 1;
  if (buttons & Qt::RightButton) value |= 2;
  if (buttons & Qt::MiddleButton) value |= 4;
  return value;
}

std::int16_t ShiftValue(Qt::KeyboardModifiers modifiers) {
  std::int16_t value = 0;
  if (modifiers & Qt::ShiftModifier) value |= 1;
  if (modifiers & Qt::ControlModifier) value |= 2;
  if (modifiers & Qt::AltModifier) value |= 4;
  return value;
}

}  // namespace

SurfaceMouse SurfaceMouseOf(const QMouseEvent& event, bool held_buttons) {
  // Positions are logical pixels whatever the screen's pixel ratio, so twips stay 15 a pixel.
  const QPointF at = event.position();
  return SurfaceMouse{
      ButtonValue(held_buttons ? event.buttons() : Qt::MouseButtons(event.button())),
      ShiftValue(event.modifiers()), static_cast<float>(at.x() * kTwipsPerPixel),
      static_cast<float>(at.y() * kTwipsPerPixel)};
}

ControlView::ControlView(PlacedControl& placed, QWidget* parent)
    : QWidget(parent), placed_(placed) {
  setMouseTracking(true);  // moves without a button pressed are events too
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A window at a device pixel ratio other than 1 draws the pass's runs afresh from its record.
  SurfaceOf(placed_.control()).SetRecording(true);
  SurfaceOf(placed_.control()).SetChangedCallback([this] {
    SyncGeometry();
    if (repaint_pending_) return;
    // A pass prints run after run and each is a change: they are all shown by one repaint of
    // the area they changed, scheduled once and taken when the pass has returned to the event
    // loop. It paints at once rather than posting a further request for the repaint, which
    // would cost the window another turn of the event loop. The view is the call's context, so
    // a view destroyed before it drops it.
    repaint_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          repaint_pending_ = false;
          QRect area = SurfaceOf(placed_.control()).TakeChangedArea();
          device_.Changed(area);
          // Finer pixels may be inked a little beyond the surface's, and at a fractional ratio
          // the window's device pixels on the area's edge are only partly within it.
          if (devicePixelRatioF() != 1 && !area.isEmpty()) area = area.adjusted(-1, -1, 1, 1);
          repaint(area);
        },
        Qt::QueuedConnection);
  });
  SyncGeometry();
}

ControlView::~ControlView() {
  SurfaceOf(placed_.control()).SetChangedCallback({});
}

void ControlView::SyncGeometry() {
  const Surface& surface = SurfaceOf(placed_.control());
  const QRect wanted(TwipsToPixels(placed_.Left()), TwipsToPixels(placed_.Top()),
                     surface.PixelWidth(), surface.PixelHeight());
  if (geometry() != wanted) setGeometry(wanted);
}

bool ControlView::event(QEvent* event) {
  // Moved to a screen with another ratio: everything is drawn again at the new one.
  if (event->type() == QEvent::ScreenChangeInternal) update();
  return QWidget::event(event);
}

void ControlView::paintEvent(QPaintEvent* event) {
  const qreal ratio = devicePixelRatioF();
  if (ratio != 1) {
    PaintAtRatio(event->region(), ratio);
    return;
  }
  const Surface& surface = SurfaceOf(placed_.control());
  if (surface.BorderStyle() == 0 && CopyIntoWindow(surface.Drawing(), event->region())) return;
  QPainter painter(this);
  surface.PaintTo(painter, event->rect());
}

void ControlView::PaintAtRatio(const QRegion& region, qreal ratio) {
  QPainter painter(this);
  // The view's top-left in the window's device pixels: at a fractional ratio it may fall between
  // two, and the picture is drawn for that phase so that its pixels are the window's.
  const QTransform device = painter.deviceTransform();
  const QPointF origin = device.map(QPointF(0, 0));
  const QPointF whole(std::floor(origin.x()), std::floor(origin.y()));
  const QImage& picture = device_.Get(SurfaceOf(placed_.control()), ratio, origin - whole);
  // One picture pixel to each device pixel, the picture's top-left at `whole`.
  painter.setWorldTransform(QTransform::fromTranslate(whole.x(), whole.y()) * device.inverted());
  for (const QRect& part : region) {
    const QRect pixels = device_.DeviceRect(part);
    if (!pixels.isEmpty()) painter.drawImage(pixels.topLeft(), picture, pixels);
  }
}

bool ControlView::CopyIntoWindow(const QImage& drawing, const QRegion& region) const {
  // The window paints into an image of its own, the view redirected into it at an offset: a
  // painter there costs more to set up than the copy itself.
  QPoint redirection;
  QPaintDevice* device = sharedPainter() ? nullptr : redirected(&redirection);
  if (!device || device->devType() != QInternal::Image) return false;
  auto& window = *static_cast<QImage*>(device);
  // Its pixels must be ours as they are: 32 bits in the same order, one to a pixel of the view,
  // and not shared (writing would give them a copy of their own instead of showing them).
  const QImage::Format format = window.format();
  if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
       format != QImage::Format_ARGB32_Premultiplied) ||
      window.devicePixelRatio() != 1.0 || !window.isDetached() ||
      drawing.format() != QImage::Format_ARGB32_Premultiplied) {
    return false;
  }
  // The drawing is opaque (its background colour lies under everything), so its pixels are the
  // same in any of those formats.
  const QPoint origin = -redirection;
  const QRect bounds = window.rect().translated(-origin) & drawing.rect();
  for (const QRect& part : region) {
    const QRect area = part & bounds;
    if (!area.isEmpty()) CopyPixelRows(window, drawing, origin, area.translated(origin));
  }
  return true;
}

void ControlView::mousePressEvent(QMouseEvent* event) {
  const ScopedMessageService boxes(placed_.message_service());
  SurfaceMouse m = SurfaceMouseOf(*event, false);
  placed_.control().UserControl_MouseDown(m.button, m.shift, m.x, m.y);
}

void ControlView::mouseReleaseEvent(QMouseEvent* event) {
  const ScopedMessageService boxes(placed_.message_service());
  SurfaceMouse m = SurfaceMouseOf(*event, false);
  const bool click = event->button() == Qt::LeftButton && !releasing_double_click_ &&
                     rect().contains(event->position().toPoint());
  releasing_double_click_ = false;
  placed_.control().UserControl_MouseUp(m.button, m.shift, m.x, m.y);
  if (click) placed_.control().UserControl_Click();
}

void ControlView::mouseDoubleClickEvent(QMouseEvent* event) {
  const ScopedMessageService boxes(placed_.message_service());
  // The toolkit delivers press, release, double click, release: the first pair has raised
  // MouseDown, MouseUp and Click already, and the double click takes the place of the second
  // press, as the classic surfaces order them.
  if (event->button() != Qt::LeftButton) {
    mousePressEvent(event);
    return;
  }
  releasing_double_click_ = true;
  placed_.control().UserControl_DblClick();
}

void ControlView::mouseMoveEvent(QMouseEvent* event) {
  const ScopedMessageService boxes(placed_.message_service());
  SurfaceMouse m = SurfaceMouseOf(*event, true);
  placed_.control().UserControl_MouseMove(m.button, m.shift, m.x, m.y);
}

}  // namespace host
