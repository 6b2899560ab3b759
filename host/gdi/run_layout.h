// A run's text laid out piece by piece, each piece in the face that draws it (platform-internal):
// how a run whose characters come from more than one face is measured, inked and painted.
#pragma once

#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

#include "gdi/face_fallback.h"
#include "gdi/font_resolution.h"

namespace host::gdi {

// The text in the font, its segments (FaceSegments of the font's family; none: the whole text in
// the font's own face, one piece laid out as drawText lays it out) each shaped on its own
// in its own face and placed in the order the bidirectional algorithm shows them, on one
// baseline at the run font's ascent below the cell's top. Qt would pick a face for the script
// of a whole item, which gives an emoji among letters of another script the letters' fallback
// font; a piece of its own keeps each face the one chosen for its clusters.
class RunLayout {
 public:
  RunLayout(const ResolvedFont& font, const QString& text,
            const std::vector<FaceSegment>& segments);
  double Advance() const { return advance_; }
  // Paints the text, the cell's top-left at the origin.
  void Draw(QPainter& painter) const;
  // The glyphs, positioned in the run's frame (the cell's top-left at the origin).
  QList<QGlyphRun> GlyphRuns() const;

  // The pieces in the order they are shown, left to right.
  struct Piece {
    qsizetype start;  // the piece's characters in the run's text
    qsizetype length;
    const FaceSegment* face;  // null: the font's own face
    bool right_to_left;
    double left;  // where its cell starts in the run's frame
    double advance;
    std::unique_ptr<QTextLayout> layout;
    QPointF origin;  // where the piece's layout is drawn
  };
  const std::vector<Piece>& Pieces() const { return pieces_; }

 private:
  std::vector<FaceSegment> segments_;
  std::vector<Piece> pieces_;
  double advance_ = 0;
};

}  // namespace host::gdi
