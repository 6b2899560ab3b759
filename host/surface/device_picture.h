// The picture a surface shows at a window's device pixel ratio (platform-internal, exported for
// the window library): the background colour, the picture scaled smoothly, every run of the last
// pass drawn afresh at the ratio from the surface's record, and the border, each where the 96-dpi
// surface has it. The layout is the surface's; only the pixels are finer.
//
// It is composed in full once, then only where the surface changed: a window hands it the area
// it takes from the surface after each pass, so a pass costs what it changed at any ratio. A
// surface without a complete record (it was printed on before recording began) is shown as its
// own picture scaled smoothly until its next Cls.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>

#include <optional>
#include <vector>

#include "host/export.h"

namespace host {

class Surface;

class SCRIVET_PLATFORM_EXPORT DevicePicture {
 public:
  // The surface's area (its pixels) changed: composed again at the next Get.
  void Changed(const QRect& area);

  // The picture of the surface at `ratio` device pixels to each of its pixels, brought up to
  // date, its top-left at the surface's top-left less `phase` (the fraction of a device pixel at
  // which the surface starts, 0 to 1 on each axis, for a window that places it between two).
  const QImage& Get(const Surface& surface, double ratio, QPointF phase = {});

  // The device pixels of the picture that show the surface's area, rounded out.
  QRect DeviceRect(const QRect& area) const;
  // The device pixels the last Get composed (empty when it composed nothing).
  QRect LastComposed() const { return last_composed_; }

 private:
  void Compose(const Surface& surface, const QRect& device);
  QPainter& Painter();

  QImage image_;
  std::optional<QPainter> painter_;
  std::vector<QRect> inked_;  // where runs were drawn in this composition
  double ratio_ = 0;
  QPointF phase_;
  QRect stale_;  // surface pixels
  bool all_stale_ = true;
  bool from_record_ = false;  // whether the picture was composed from a complete record
  QRect last_composed_;
};

}  // namespace host
