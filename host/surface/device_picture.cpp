#include "surface/device_picture.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "gdi/run_cache.h"
#include "gdi/run_raster.h"
#include "picture/picture_image.h"
#include "surface/pixel_areas.h"
#include "surface/surface.h"

namespace host {
namespace {

bool HasCompleteRecord(const Surface& surface) {
  return surface.Record() && !surface.Record()->Incomplete();
}

}  // namespace

void DevicePicture::Changed(const QRect& area) {
  // A glyph hinted at another size may put ink a little beyond where the surface's own has it.
  if (!area.isEmpty()) stale_ |= area.adjusted(-1, -1, 1, 1);
}

QRect DevicePicture::DeviceRect(const QRect& area) const {
  if (area.isEmpty()) return {};
  const QRectF device(area.x() * ratio_ + phase_.x(), area.y() * ratio_ + phase_.y(),
                      area.width() * ratio_, area.height() * ratio_);
  return device.toAlignedRect() & image_.rect();
}

const QImage& DevicePicture::Get(const Surface& surface, double ratio, QPointF phase) {
  const QSize size(static_cast<int>(std::ceil(surface.PixelWidth() * ratio + phase.x())),
                   static_cast<int>(std::ceil(surface.PixelHeight() * ratio + phase.y())));
  if (ratio != ratio_ || phase != phase_ || image_.size() != size) {
    painter_.reset();
    image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    ratio_ = ratio;
    phase_ = phase;
    all_stale_ = true;
  }
  // The record became complete at a Cls (or stopped being): its pixels differ from the scaled
  // picture's everywhere the picture shows.
  if (HasCompleteRecord(surface) != from_record_) all_stale_ = true;
  last_composed_ = QRect();
  const bool all = all_stale_;
  if (!image_.isNull()) {
    const QRect device = all_stale_ ? image_.rect() : DeviceRect(stale_);
    if (!device.isEmpty()) Compose(surface, device);
    last_composed_ = device;
  }
  stale_ = QRect();
  all_stale_ = false;
  // The areas a window takes from the surface are where its ink changed against its own
  // picture, which must therefore exist; drawn from the record, the surface's picture is not
  // looked at, and a pass need not keep it up to date.
  if (from_record_) {
    if (all) surface.Drawing();  // after a change of size, at the new one
    surface.IdleDrawing();
  }
  return image_;
}

QPainter& DevicePicture::Painter() {
  // The painter stays on the picture from pass to pass, as the surface's own does.
  if (!image_.isDetached()) painter_.reset();
  if (!painter_) {
    painter_.emplace(&image_);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform);
  }
  return *painter_;
}

void DevicePicture::Compose(const Surface& surface, const QRect& device) {
  from_record_ = HasCompleteRecord(surface);
  const QTransform to_device =
      QTransform::fromTranslate(phase_.x(), phase_.y()).scale(ratio_, ratio_);
  QPainter& painter = Painter();
  painter.resetTransform();
  painter.setClipRect(device);
  const QColor back_colour = ToQColor(surface.BackColor());
  painter.fillRect(device, back_colour);
  painter.setTransform(to_device);
  if (!from_record_) {
    painter.drawImage(QPointF(0, 0), surface.Drawing());
    surface.PaintBorder(painter);
    return;
  }
  const Picture& picture = surface.GetPicture();
  const bool has_picture = !picture.IsEmpty() && picture.image();
  if (has_picture) painter.drawImage(QPointF(0, 0), picture.image()->pixels);
  // Each run the pass recorded that can reach the area, in the order printed: from the image of
  // the run at this ratio and the device pen's phase, as the surface draws its own. Where no
  // picture and no earlier run lies under it, its pixels over the background colour are copied.
  const QRectF area = to_device.inverted().mapRect(QRectF(device));
  inked_.clear();
  for (const RecordedRun& run : surface.Record()->Runs()) {
    if (!gdi::CanReach(*run.font, run.pen.x(), run.pen.y(), run.advance, area)) continue;
    const QPointF pen = to_device.map(run.pen);
    const gdi::PenPhase phase = gdi::PhaseOf(pen.x(), pen.y());
    const gdi::RunImage* image = gdi::FindOrMakeScaledRunImage(
        run.font, run.text, run.colour.rgb(), ratio_, phase.x, phase.y, run.advance);
    if (!image) {
      gdi::PaintRun(painter, *run.font, run.pen, run.text, run.colour, run.advance);
      inked_.push_back(device);  // somewhere within it
      continue;
    }
    if (image->image.isNull()) continue;
    const QPoint at = phase.base + image->offset;
    const QRect placed = Intersected(QRect(at, image->image.size()), device);
    if (placed.isEmpty()) continue;
    const bool meets_ink = std::any_of(inked_.begin(), inked_.end(),
                                       [&](const QRect& inked) { return Overlap(inked, placed); });
    inked_.push_back(placed);
    if (!has_picture && !meets_ink) {
      CopyPixelRows(image_, gdi::OverBackground(*image, back_colour.rgba()), at, placed);
    } else {
      painter.resetTransform();
      painter.drawImage(at, image->image);
      painter.setTransform(to_device);
    }
  }
  surface.PaintBorder(painter);
}

}  // namespace host
