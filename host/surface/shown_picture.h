// The picture a surface shows (platform-internal): its background colour, its picture over that
// and the ink layer over both, without the border (which a window paints over it).
//
// It is composed in full when first asked for and after the background or the size changes. From
// then on only the areas where the ink changed are composed again, when the picture is next
// asked for: a pass inks and clears a small part of the surface, so bringing the picture up to
// date costs what the pass inked, not the whole surface. It also keeps the area that changed
// since a window last took it, for the window to repaint only that.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

#include "host/export.h"

namespace host::gdi {
struct RunImage;
}

namespace host {

class InkLayer;

class ShownPicture {
 public:
  ShownPicture() = default;
  ShownPicture(const ShownPicture&) = delete;
  ShownPicture& operator=(const ShownPicture&) = delete;

  // The background or the size changed, or ink was painted whose extent is not known: the next
  // Get composes everything again.
  void Invalidate();
  // The ink changed within the area (pixels).
  void InkChanged(const QRect& area);
  // No one looks at the picture for now (a window shows the surface at another device pixel
  // ratio): it stops following the ink, which costs what a pass inks, and is composed in full
  // when next asked for. The area that changed is still kept.
  void Idle() {
    up_to_date_ = false;
    stale_.clear();
  }
  // The ink layer drew `run` with its top-left at `at`; `meets_ink` when earlier ink of the pass
  // lies under it. Over no such ink and where the picture is up to date, the run is blended into
  // it at once, as composing would blend it; over earlier ink the area is composed once when the
  // picture is next asked for (a long caption printed over itself blends each run but once).
  // `run` is the run image `image` comes from, null for an image of no run.
  void RunDrawn(const QImage& image, QPoint at, bool meets_ink, const gdi::RunImage* run);
  // The ink layer cleared the area, as it clears all its ink: the background is restored there at
  // once while the picture is up to date.
  void InkCleared(const QRect& area);

  // The picture composed from the ink layer over `back` and `picture` (null for none), brought
  // up to date where it is out of date.
  const QImage& Get(const InkLayer& ink, QColor back, const QImage* picture);

  // Ends painting for now, so that a copy of the picture shares its pixels instead of copying
  // them (Qt copies an image a painter is active on).
  void EndPainting() { painter_.reset(); }

  // The area that changed since the last call, within a surface of `size` pixels (exported for
  // the window library, which repaints it).
  SCRIVET_PLATFORM_EXPORT QRect TakeChanged(QSize size);

 private:
  // Composes the area again: the background colour, the picture, the ink.
  void Compose(const InkLayer& ink, const QRect& area);
  // Copies an opaque image's rows onto the picture with its top-left at `at`.
  void CopyRows(const QImage& image, QPoint at);
  // Fills the area with the background colour and draws the picture over it.
  void Restore(const QRect& area);
  bool IsStale(const QRect& area) const;
  QPainter& Painter();

  QImage image_;
  std::optional<QPainter> painter_;
  bool up_to_date_ = false;  // false: everything is composed again
  // Where the ink changed since the last Get; past kMaxStale they fold into one rectangle.
  static constexpr std::size_t kMaxStale = 32;
  std::vector<QRect> stale_;
  QRgb back_ = 0;  // premultiplied and opaque, as it was last composed
  QImage picture_;
  // What changed since TakeChanged; `all_changed_` stands for all of it.
  QRect changed_;
  bool all_changed_ = true;
};

}  // namespace host
