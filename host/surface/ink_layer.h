// The ink layer of a surface (platform-internal): a transparent image holding what the control
// has painted, with the rectangles that may hold ink, so that clearing touches only those.
//
// A caption is mostly painted again as it was: the same run images at the same places, pass
// after pass. So an area that one run image alone inked is not cleared at once: it is left over
// until the next pass draws the same image at the same place (then nothing is drawn or cleared
// there), or draws anything else over it, or someone looks at the ink (then it is cleared).
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace host::gdi {
struct ResolvedFont;
struct RunImage;
}  // namespace host::gdi

namespace host {

class ShownPicture;

class InkLayer {
 public:
  explicit InkLayer(QSize size);
  ~InkLayer();
  InkLayer(const InkLayer&) = delete;
  InkLayer& operator=(const InkLayer&) = delete;

  const QImage& image() const { return ink_; }
  // The bounds of where the layer may hold ink within `area`: it is transparent everywhere else.
  QRect InkWithin(const QRect& area) const;
  bool IsNull() const { return ink_.isNull(); }
  int Width() const { return ink_.width(); }
  int Height() const { return ink_.height(); }

  // The shown picture that follows the ink: told of every area whose ink changes.
  void Follow(ShownPicture* shown) { shown_ = shown; }

  // Makes the layer transparent again, but for what is left over for the next pass to keep.
  void Clear();
  // Clears what the last pass left over: to be called before the ink is looked at.
  void ClearLeftovers();
  // Resizes, keeping the ink's top-left.
  void Resize(QSize size);

  // Draws a run image with its top-left at `origin` + the run's offset.
  void DrawRunImage(const gdi::RunImage& run, QPoint origin);
  // Paints a run directly, rotated about the pen (pixels): for runs no image is kept of.
  void PaintRun(const gdi::ResolvedFont& font, QPointF pen, const QString& text,
                const QColor& colour, double advance);

 private:
  // An area that may hold ink; `run` is the serial of the one run image that alone inked it, 0
  // when it is not known or other ink was blended over it.
  struct InkedArea {
    QRect area;
    std::uint64_t run = 0;
  };
  void MarkInked(QRect area, std::uint64_t run);
  void ClearArea(const QRect& area);
  // Keeps the leftover of the same run at the same place, if there is one.
  bool KeepLeftover(const QRect& area, std::uint64_t run);
  void ClearLeftoversMeeting(const QRect& area);
  QPainter& Painter();
  void EndPainter();

  QImage ink_;
  // Where the layer may hold ink: everything outside these rectangles is transparent, so Clear
  // need only clear them (a pass inks a small part of the surface, run by run). Past
  // kMaxInkedRects they fold into one bounding rectangle.
  static constexpr std::size_t kMaxInkedRects = 32;
  std::vector<InkedArea> inked_;
  // The last pass's areas of one run image each, not cleared yet: no two meet, and none meets
  // an area of this pass.
  std::vector<InkedArea> leftovers_;
  std::optional<QPainter> painter_;
  ShownPicture* shown_ = nullptr;
};

}  // namespace host
