// The ink layer of a surface (platform-internal): a transparent image holding what the control
// has painted, with the rectangles that may hold ink, so that clearing touches only those.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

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
  // Where the layer may hold ink: it is transparent everywhere else.
  const std::vector<QRect>& InkedAreas() const { return inked_; }
  bool IsNull() const { return ink_.isNull(); }
  int Width() const { return ink_.width(); }
  int Height() const { return ink_.height(); }

  // The shown picture that follows the ink: told of every area whose ink changes.
  void Follow(ShownPicture* shown) { shown_ = shown; }

  // Makes the layer transparent again.
  void Clear();
  // Resizes, keeping the ink's top-left.
  void Resize(QSize size);

  // Draws a run image with its top-left at `origin` + the run's offset.
  void DrawRunImage(const gdi::RunImage& run, QPoint origin);
  // Paints a run directly, rotated about the pen (pixels): for runs no image is kept of.
  void PaintRun(const gdi::ResolvedFont& font, QPointF pen, const QString& text,
                const QColor& colour, double advance);

 private:
  void MarkInked(QRect area);
  QPainter& Painter();
  void EndPainter();

  QImage ink_;
  // Where the layer may hold ink: everything outside these rectangles is transparent, so Clear
  // need only clear them (a pass inks a small part of the surface, run by run). Past
  // kMaxInkedRects they fold into one bounding rectangle.
  static constexpr std::size_t kMaxInkedRects = 32;
  std::vector<QRect> inked_;
  std::optional<QPainter> painter_;
  ShownPicture* shown_ = nullptr;
};

}  // namespace host
