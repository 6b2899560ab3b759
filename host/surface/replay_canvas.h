// What a replay of a surface's drawing draws on (platform-internal): a QPainter on any paint
// device, or a record of document items for a writer that Qt's own would lose text in.
// Coordinates are the surface's pixels.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

#include "gdi/document_run.h"
#include "surface/drawing_record.h"

namespace host {

class ReplayCanvas {
 public:
  virtual ~ReplayCanvas() = default;
  // Everything drawn until Unclip stays within the area.
  virtual void ClipTo(const QRectF& area) = 0;
  virtual void Unclip() = 0;
  virtual void Fill(const QRectF& rect, const QColor& colour) = 0;
  // The image with its top-left at the origin.
  virtual void DrawImage(const QImage& image) = 0;
  // The record's run number `index`.
  virtual void DrawRun(const RecordedRun& run, std::size_t index) = 0;
};

// Runs are painted as the surface paints them, or, for a writer that writes each text item of a
// face as a text element of its own, as a stand-in: `stand_in` gives the text for the run at an
// index, painted in the run's font alone as one item, which the writer's output then carries
// the run's own text in place of.
class PainterCanvas final : public ReplayCanvas {
 public:
  explicit PainterCanvas(QPainter& painter, std::function<QString(std::size_t)> stand_in = {})
      : painter_(painter), stand_in_(std::move(stand_in)) {}
  void ClipTo(const QRectF& area) override;
  void Unclip() override;
  void Fill(const QRectF& rect, const QColor& colour) override;
  void DrawImage(const QImage& image) override;
  void DrawRun(const RecordedRun& run, std::size_t index) override;

 private:
  QPainter& painter_;
  std::function<QString(std::size_t)> stand_in_;
};

// What a document writer of another library draws, in order.
struct DocumentItem {
  enum class Kind { kClip, kUnclip, kFill, kImage, kRun };
  Kind kind;
  QRectF rect;           // kClip, kFill
  QColor colour;         // kFill
  QImage image;          // kImage, its top-left at the origin
  gdi::DocumentRun run;  // kRun
};

// Records the drawing as document items, emoji pictures at `picture_scale` image pixels to a
// surface pixel.
class DocumentCanvas final : public ReplayCanvas {
 public:
  explicit DocumentCanvas(double picture_scale) : picture_scale_(picture_scale) {}
  void ClipTo(const QRectF& area) override;
  void Unclip() override;
  void Fill(const QRectF& rect, const QColor& colour) override;
  void DrawImage(const QImage& image) override;
  void DrawRun(const RecordedRun& run, std::size_t index) override;
  const std::vector<DocumentItem>& Items() const { return items_; }

 private:
  double picture_scale_;
  std::vector<DocumentItem> items_;
};

}  // namespace host
