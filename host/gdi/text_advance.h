// Measuring a run's advance, and cutting long text into the pieces it is measured and painted in
// (platform-internal). Advances are cached by the font's arguments and the text: measuring a run
// shapes it.
#pragma once

#include <QString>

#include "gdi/font_resolution.h"

namespace host::gdi {

// The advance of text in pixels, unrotated, measured now: in the font's own face where it draws
// the whole text, otherwise laid out with the faces that draw the rest.
double MeasureAdvance(const ResolvedFont& font, const QString& text);
// The advance of text in pixels, unrotated, cached. Long texts are measured in pieces of at most
// kPieceLength characters, each ending where a grapheme cluster ends (a cluster longer than a
// piece is cut, never inside a surrogate pair): the same pieces Print paints.
double Advance(const LazyFont& font, const QString& text);
inline constexpr qsizetype kPieceLength = 512;
// The length of the piece of text starting at `from`.
qsizetype PieceLength(const QString& text, qsizetype from);

// The advance cache's share of CurrentCacheUse and ClearCaches.
qsizetype AdvanceCacheUse();
void ClearAdvanceCache();

}  // namespace host::gdi
