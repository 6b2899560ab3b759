// The window's view of one placed control: shows the control's surface at its position and
// turns the toolkit's mouse events into the surface events the control handles.
#pragma once

#include <QWidget>

#include "surface/device_picture.h"

namespace host {

class PlacedControl;

class ControlView : public QWidget {
 public:
  ControlView(PlacedControl& placed, QWidget* parent);
  ~ControlView() override;

  // Follows the extender's position and the surface's size (in whole pixels, 15 twips each).
  void SyncGeometry();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // Copies the drawing within `region` straight into the window's image when it is one the
  // drawing's rows can go into as they are; false when a painter must draw it.
  bool CopyIntoWindow(const QImage& drawing, const QRegion& region) const;
  // Paints the region from the surface drawn afresh at the window's device pixel ratio.
  void PaintAtRatio(const QRegion& region, qreal ratio);

  PlacedControl& placed_;
  // The release that ends a double click raises no Click of its own.
  bool releasing_double_click_ = false;
  // A repaint of what the surface changed is scheduled and not yet taken.
  bool repaint_pending_ = false;
  // The surface at the window's device pixel ratio, when that is not 1.
  DevicePicture device_;
};

// The values a surface mouse event carries, from the toolkit's event.
struct SurfaceMouse {
  std::int16_t button;  // 1 left, 2 right, 4 middle; held buttons for a move
  std::int16_t shift;   // 1 shift, 2 control, 4 alt
  float x;              // twips, in the surface's coordinates
  float y;
};
SurfaceMouse SurfaceMouseOf(const QMouseEvent& event, bool held_buttons);

}  // namespace host
