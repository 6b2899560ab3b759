// The family a run font asks for, and the faces that draw what that family lacks
// (platform-internal).
#pragma once

#include <QString>

#include <vector>

namespace host::gdi {

// The face a run font takes when its own names no font: the control's default face, which
// fontconfig maps onto Liberation Sans.
inline constexpr char16_t kDefaultFace[] = u"Arial";

// The face itself when fontconfig knows it as an installed family, the family an alias such as
// "Arial" maps onto, otherwise the family kDefaultFace gives. Without this, an unknown face
// goes wherever fontconfig's default points, and a caption's look depends on the machine.
// Characters the family lacks are drawn from the faces FaceSegments gives.
QString FamilyForFace(const QString& face);

// A stretch of a run's text drawn from another face than the run font's own.
struct FaceSegment {
  qsizetype start = 0;
  qsizetype length = 0;
  QString family;       // empty: the run font's own family
  bool colour = false;  // the machine's colour emoji font
};

// The run's text cut into stretches of whole grapheme clusters (an emoji sequence, a letter
// with its marks, a conjunct), each with the face that draws it all: the family's own where it
// has every character, the colour emoji font for a cluster shown as emoji, otherwise the first
// font fontconfig offers that has them. Empty when the family draws the whole text, as it does
// for most runs: their glyphs stay exactly the family's.
std::vector<FaceSegment> FaceSegments(const QString& family, const QString& text);

// The family of the machine's colour emoji font; empty when it has none.
const QString& ColourEmojiFamily();

}  // namespace host::gdi
