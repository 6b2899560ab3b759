// The tags of the caption mark-up as pure functions: which tag a text names, and the pieces of
// text its value is read from. Tag texts arrive upper-cased. A nullopt result is a tag text
// that the cut does not fit; the caller turns it into the Caption error report.
#pragma once

#include <optional>
#include <string_view>

namespace scrivet::render {

enum class TagKind {
  kItalicOn,
  kItalicOff,
  kUnderlineOn,
  kUnderlineOff,
  kStrikeOn,
  kStrikeOff,
  kFace,    // F
  kSize,    // Z
  kPenX,    // X
  kPenY,    // Y
  kColour,  // T
  kWeight,  // W
  kRotate,  // R
  kUnknown,
};

// The six whole words first, by exact equality; then the first character alone.
TagKind ClassifyTag(std::u16string_view tag);

// A letter tag's value: the tag text less its first two characters (the second, written "=",
// is never looked at). A bare letter has no value.
std::optional<std::u16string_view> TagValue(std::u16string_view tag);

enum class ColourForm {
  kRgb,      // begins "T=RGB"
  kQbColor,  // begins "T=QBCOLOR"
  kNumber,   // anything else: the value is the colour itself
};
ColourForm ClassifyColour(std::u16string_view tag);

// "T=RGB(r,g,b)": the first six characters and the last one are dropped whatever they are; red
// is before the first comma, green up to the next, blue everything after it.
struct RgbText {
  std::u16string_view red;
  std::u16string_view green;
  std::u16string_view blue;
};
std::optional<RgbText> SplitRgb(std::u16string_view tag);

// "T=QBCOLOR(n)": the first ten characters and the last one are dropped, leaving the index.
std::optional<std::u16string_view> QbColorIndexText(std::u16string_view tag);

}  // namespace scrivet::render
