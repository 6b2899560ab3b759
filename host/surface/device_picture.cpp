#include "surface/device_picture.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

#include "gdi/run_cache.h"
#include "gdi/run_raster.h"
#include "picture/picture_image.h"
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
  // The surface's own picture is kept up to date as well: the areas a window takes from the
  // surface are where its ink changed against it.
  surface.Drawing();
  const QSize size(static_cast<int>(std::ceil(surface.PixelWidth() * ratio + phase.x())),
                   static_cast<int>(std::ceil(surface.PixelHeight() * ratio + phase.y())));
  if (ratio != ratio_ || phase != phase_ || image_.size() != size) {
    image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    ratio_ = ratio;
    phase_ = phase;
    all_stale_ = true;
  }
  // The record became complete at a Cls (or stopped being): its pixels differ from the scaled
  // picture's everywhere the picture shows.
  if (HasCompleteRecord(surface) != from_record_) all_stale_ = true;
  last_composed_ = QRect();
  if (!image_.isNull()) {
    const QRect device = all_stale_ ? image_.rect() : DeviceRect(stale_);
    if (!device.isEmpty()) Compose(surface, device);
    last_composed_ = device;
  }
  stale_ = QRect();
  all_stale_ = false;
  return image_;
}

void DevicePicture::Compose(const Surface& surface, const QRect& device) {
  from_record_ = HasCompleteRecord(surface);
  const QTransform to_device =
      QTransform::fromTranslate(phase_.x(), phase_.y()).scale(ratio_, ratio_);
  QPainter painter(&image_);
  painter.setClipRect(device);
  const OleColor back = surface.BackColor();
  painter.fillRect(device, QColor(int(back & 0xFF), int((back >> 8) & 0xFF), int(back >> 16)));
  painter.setTransform(to_device);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!from_record_) {
    painter.drawImage(QPointF(0, 0), surface.Drawing());
    surface.PaintBorder(painter);
    return;
  }
  const Picture& picture = surface.GetPicture();
  if (!picture.IsEmpty() && picture.image())
    painter.drawImage(QPointF(0, 0), picture.image()->pixels);
  // Each run the pass recorded that can reach the area, in the order printed: from the image of
  // the run at this ratio and the device pen's phase, as the surface draws its own.
  const QRectF area = to_device.inverted().mapRect(QRectF(device));
  for (const RecordedRun& run : surface.Record()->Runs()) {
    if (!gdi::CanReach(*run.font, run.pen.x(), run.pen.y(), run.advance, area)) continue;
    const QPointF pen = to_device.map(run.pen);
    const gdi::PenPhase phase = gdi::PhaseOf(pen.x(), pen.y());
    if (const gdi::RunImage* image = gdi::FindOrMakeScaledRunImage(
            run.font, run.text, run.colour.rgb(), ratio_, phase.x, phase.y, run.advance)) {
      if (image->image.isNull()) continue;
      painter.resetTransform();
      painter.drawImage(phase.base + image->offset, image->image);
      painter.setTransform(to_device);
    } else {
      gdi::PaintRun(painter, *run.font, run.pen, run.text, run.colour, run.advance);
    }
  }
  surface.PaintBorder(painter);
}

}  // namespace host
