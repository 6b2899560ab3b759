/*
 * Turns a run into plain data for a document writer. DescribeRun copies the font's attributes,
 * works out the decoration bars, then lays the text out by face and records each laid piece in the
 * run's own unturned frame. Pieces in a colour face also pass through DrawEmoji, which adds a
 * picture.
 */
#include "gdi/document_run.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "gdi/face_fallback.h"
#include "gdi/run_layout.h"

namespace host::gdi {
namespace {

constexpr double kMaxPicturePixels = 4096.0 * 4096.0;

// Emoji drawn by Qt as the run's picture draws them, with room around the cell for what reaches
// beyond it.
void DrawEmoji(const ResolvedFont& font, const QString& text, double picture_scale,
               DocumentPiece& piece) {
  // With a height of 20 and an advance of 24 the margin is 5, so the picture covers 34 by 30.
  const double margin = font.height / 4;
  piece.placed =
      QRectF(piece.left - margin, -margin, piece.advance + 2 * margin, font.height + 2 * margin);
  // A huge emoji gets fewer pixels to its own: a picture stays within kMaxPicturePixels.
  const double area = piece.placed.width() * piece.placed.height();
  if (area <= 0) return;
  // An area of 8192 x 8192 caps the scale at 0.5, giving 4096 x 4096.
  picture_scale = std::min(picture_scale, std::sqrt(kMaxPicturePixels / area));
  piece.picture = QImage(int(std::ceil(piece.placed.width() * picture_scale)),
                         int(std::ceil(piece.placed.height() * picture_scale)),
                         QImage::Format_ARGB32_Premultiplied);
  // Without an image the piece keeps its text and placement, but its picture stays null.
  if (piece.picture.isNull()) return;
  piece.picture.fill(Qt::transparent);
  QPainter painter(&piece.picture);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  painter.scale(picture_scale, picture_scale);
  // The margin is in run pixels, so this follows the scale; it puts the cell's corner where
  // `placed` expects it.
  painter.translate(margin, margin);
  RunLayout(font, text, {FaceSegment{0, text.size(), ColourEmojiFamily(), true}}).Draw(painter);
}

}  // namespace

DocumentRun DescribeRun(const ResolvedFont& font, QPointF pen, const QString& text,
                        const QColor& colour, double advance, double picture_scale) {
  DocumentRun run;
  run.pen = pen;
  run.angle_degrees = font.angle_degrees;
  run.colour = colour;
  run.family = font.font.family().toUtf8();
  run.pixel_size = font.font.pixelSize();
  run.weight = font.font.weight();
  run.italic = font.font.italic();
  // Qt gives 0 for a font with no stretch set, which counts as 100 percent.
  run.stretch = font.font.stretch() > 0 ? font.font.stretch() : 100;
  run.ascent = font.ascent;
  if (font.underline) {
    run.decorations.emplace_back(0, font.ascent + font.underline_top, advance,
                                 font.underline_width);
  }
  if (font.strike_out) {
    run.decorations.emplace_back(0, font.ascent - font.strike_out_top, advance,
                                 font.strike_out_width);
  }
  const RunLayout laid_out(font, text, FaceSegments(font.font.family(), text));
  for (const RunLayout::Piece& laid : laid_out.Pieces()) {
    DocumentPiece piece;
    const QString piece_text = text.mid(laid.start, laid.length);
    piece.text = piece_text.toUtf8();
    // No face means the run's own font draws the piece, so its family stays empty.
    if (laid.face) piece.family = laid.face->family.toUtf8();
    piece.right_to_left = laid.right_to_left;
    piece.left = laid.left;
    piece.advance = laid.advance;
    piece.emoji = laid.face && laid.face->colour;
    if (piece.emoji) DrawEmoji(font, piece_text, picture_scale, piece);
    run.pieces.push_back(std::move(piece));
  }
  return run;
}

}  // namespace host::gdi
