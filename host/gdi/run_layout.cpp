#include "gdi/run_layout.h"

#include <QTextOption>

#include <unicode/ubidi.h>

#include <algorithm>

namespace host::gdi {
namespace {

// A stretch of one face at one bidirectional level.
struct Stretch {
  qsizetype start;
  qsizetype length;
  const FaceSegment* face;
  UBiDiLevel level;
};

// The segments cut further where the level changes, in logical order.
std::vector<Stretch> Stretches(const QString& text, const std::vector<FaceSegment>& segments) {
  std::vector<UBiDiLevel> levels(std::size_t(text.size()), 0);
  UErrorCode status = U_ZERO_ERROR;
  if (UBiDi* bidi = ubidi_open()) {
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()),
                  UBIDI_LTR, nullptr, &status);
    if (U_SUCCESS(status)) {
      for (qsizetype i = 0; i < text.size(); ++i)
        levels[std::size_t(i)] = ubidi_getLevelAt(bidi, int32_t(i));
    }
    ubidi_close(bidi);
  }
  std::vector<Stretch> stretches;
  for (const FaceSegment& segment : segments) {
    for (qsizetype i = segment.start; i < segment.start + segment.length; ++i) {
      const UBiDiLevel level = levels[std::size_t(i)];
      if (i > segment.start && stretches.back().level == level) {
        ++stretches.back().length;
      } else {
        stretches.push_back({i, 1, &segment, level});
      }
    }
  }
  return stretches;
}

}  // namespace

RunLayout::RunLayout(const ResolvedFont& font, const QString& text,
                     const std::vector<FaceSegment>& segments)
    : segments_(segments) {
  // A run in its own face alone is one piece, laid out as drawText lays it out.
  const FaceSegment whole{0, text.size(), QString(), false};
  const std::vector<Stretch> stretches = segments_.empty()
                                             ? std::vector<Stretch>{{0, text.size(), &whole, 0}}
                                             : Stretches(text, segments_);
  std::vector<UBiDiLevel> levels;
  for (const Stretch& stretch : stretches) levels.push_back(stretch.level);
  std::vector<int32_t> visual(stretches.size());
  for (std::size_t i = 0; i < visual.size(); ++i) visual[i] = int32_t(i);
  if (!levels.empty()) ubidi_reorderVisual(levels.data(), int32_t(levels.size()), visual.data());
  for (const int32_t index : visual) {
    const Stretch& stretch = stretches[std::size_t(index)];
    QFont face = font.font;
    // The segment's face first; the run's own family still backs it for a glyph it lacks.
    if (!stretch.face->family.isEmpty())
      face.setFamilies({stretch.face->family, font.font.family()});
    QString piece = text.mid(stretch.start, stretch.length);
    // The colour font has no glyph for the emoji variation selector, which Qt would then take
    // from another face, cutting the sequence apart (a keycap into a digit and a box); once the
    // colour face is chosen the selector has said all it says.
    if (stretch.face->colour) piece.remove(QChar(0xFE0F));
    auto layout = std::make_unique<QTextLayout>(piece, face);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(stretch.level % 2 ? Qt::RightToLeft : Qt::LeftToRight);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    layout->endLayout();
    if (!line.isValid()) continue;
    // Each piece's baseline lies at its own line's ascent: moved onto the run font's.
    pieces_.push_back({stretch.start, stretch.length,
                       stretch.face == &whole ? nullptr : stretch.face, stretch.level % 2 == 1,
                       advance_, line.horizontalAdvance(), std::move(layout),
                       QPointF(advance_, font.ascent - line.ascent())});
    advance_ += line.horizontalAdvance();
  }
}

void RunLayout::Draw(QPainter& painter) const {
  for (const Piece& piece : pieces_) piece.layout->draw(&painter, piece.origin);
}

QList<QGlyphRun> RunLayout::GlyphRuns() const {
  QList<QGlyphRun> runs;
  for (const Piece& piece : pieces_) {
    for (QGlyphRun run : piece.layout->glyphRuns()) {
      QList<QPointF> positions = run.positions();
      for (QPointF& position : positions) position += piece.origin;
      run.setPositions(positions);
      runs << run;
    }
  }
  return runs;
}

}  // namespace host::gdi
