// The ink layer of a surface (platform-internal): what the control has painted since it last
// cleared, kept as the run images it drew and where it drew them, in order. The shown picture
// blends each run as it is drawn and composes from this list wherever it must compose again, so
// the ink is never painted into an image of its own.
//
// A caption is mostly painted again as it was: the same run images at the same places, pass
// after pass. So a run image that no other ink met is not cleared at once: it is left over until
// the next pass draws the same image at the same place (then nothing is drawn or cleared there),
// or draws anything else over it, or someone looks at the picture (then it is cleared).
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace host::gdi {
struct ResolvedFont;
struct RunImage;
}  // namespace host::gdi

namespace host {

class ShownPicture;

class InkLayer {
 public:
  explicit InkLayer(QSize size) : size_(size) {}
  InkLayer(const InkLayer&) = delete;
  InkLayer& operator=(const InkLayer&) = delete;

  QSize Size() const { return size_; }
  QRect Rect() const { return QRect(QPoint(0, 0), size_); }
  bool IsNull() const { return size_.isEmpty(); }
  int Width() const { return size_.width(); }
  int Height() const { return size_.height(); }

  // The shown picture that follows the ink: told of every area whose ink changes.
  void Follow(ShownPicture* shown) { shown_ = shown; }

  // Makes the layer transparent again, but for what is left over for the next pass to keep.
  void Clear();
  // Clears what the last pass left over: to be called before the picture is looked at.
  void ClearLeftovers();
  // Resizes, keeping the ink's top-left.
  void Resize(QSize size);

  // Draws a run image with its top-left at `origin` + the run's offset.
  void DrawRunImage(const gdi::RunImage& run, QPoint origin);
  // Paints a run directly, rotated about the pen (pixels): for runs no image is kept of.
  void PaintRun(const gdi::ResolvedFont& font, QPointF pen, const QString& text,
                const QColor& colour, double advance);

  // Before the picture is composed from the ink: a long pass's ink is folded into one image.
  void FoldIfLong();
  // Blends the ink within `area`, in the order it was drawn, with the painter's composition.
  void BlendInto(QPainter& painter, const QRect& area) const;

 private:
  // An image drawn with its top-left at `at`, covering `area` of the surface (clipped to it);
  // a null image stands for the folded ink in `folded_`. `run` is the serial of the run image
  // when no other ink met it in its pass, else 0; `over_ink` when earlier ink of its pass lay
  // under it as it was drawn.
  struct Placed {
    QImage image;
    QPoint at;
    QRect area;
    std::uint64_t run = 0;
    bool over_ink = false;
  };
  const QImage& ImageOf(const Placed& placed) const {
    return placed.image.isNull() ? folded_ : placed.image;
  }
  // Draws a run's image over the ink with its top-left at `at`, covering `area`: the shown
  // picture follows.
  void Place(const gdi::RunImage& run, QPoint at, const QRect& area);
  // Counts the image just added to this pass's list.
  void Count(const Placed& placed);
  void ClearArea(const QRect& area);
  // Keeps the leftover of the same run at the same place, if there is one.
  bool KeepLeftover(const QRect& area, std::uint64_t run);
  void ClearLeftoversMeeting(const QRect& area);
  // Folds this pass's images into one of the surface's size once they are many or large.
  void FoldIfLarge();
  void Fold();

  QSize size_;
  // This pass's images, in the order drawn.
  std::vector<Placed> placed_;
  qsizetype placed_bytes_ = 0;  // of the images in the list
  QRect placed_bounds_;         // of their areas
  std::size_t alone_ = 0;       // how many of them no other ink met
  // This pass's images folded into one, transparent outside `folded_area_`: kept from pass to
  // pass, so that a long caption does not make a new one every pass.
  QImage folded_;
  QRect folded_area_;
  // The last pass's images that no other ink met, not cleared yet: no two meet, and none meets
  // an image of this pass.
  std::vector<Placed> leftovers_;
  std::vector<QRect> cleared_;  // Clear's own list, kept for its memory
  ShownPicture* shown_ = nullptr;
};

}  // namespace host
