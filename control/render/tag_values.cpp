/*
 * Tells which kind of tag a text is and cuts out the pieces its value is read from; no text is
 * turned into a number here. ClassifyColour decides how a colour tag is cut: SplitRgb for the RGB
 * form, QbColorIndexText for the QBCOLOR form. The pieces are views into the caller's tag text, so
 * that text must outlive them.
 */
#include "render/tag_values.h"

#include <array>
#include <utility>

namespace scrivet::render {

TagKind ClassifyTag(std::u16string_view tag) {
  static constexpr std::array<std::pair<std::u16string_view, TagKind>, 6> kWords{{
      {u"I", TagKind::kItalicOn},
      {u"/I", TagKind::kItalicOff},
      {u"U", TagKind::kUnderlineOn},
      {u"/U", TagKind::kUnderlineOff},
      {u"S", TagKind::kStrikeOn},
      {u"/S", TagKind::kStrikeOff},
  }};
  if (tag.size() <= 2) {  // the words' length: any longer tag is told by its first letter
    for (const auto& [word, kind] : kWords) {
      if (tag == word) return kind;
    }
  }
  // Must come before the switch, since front() on an empty view is undefined.
  if (tag.empty()) return TagKind::kUnknown;
  switch (tag.front()) {
    case u'F':
      return TagKind::kFace;
    case u'Z':
      return TagKind::kSize;
    case u'X':
      return TagKind::kPenX;
    case u'Y':
      return TagKind::kPenY;
    case u'T':
      return TagKind::kColour;
    case u'W':
      return TagKind::kWeight;
    case u'R':
      return TagKind::kRotate;
    default:
      return TagKind::kUnknown;
  }
}

std::optional<std::u16string_view> TagValue(std::u16string_view tag) {
  // Exactly two characters pass: "F=" gives an empty value, not nullopt. With one, substr(2) would
  // throw.
  if (tag.size() < 2) return std::nullopt;
  return tag.substr(2);
}

ColourForm ClassifyColour(std::u16string_view tag) {
  if (tag.starts_with(u"T=RGB")) return ColourForm::kRgb;
  if (tag.starts_with(u"T=QBCOLOR")) return ColourForm::kQbColor;
  return ColourForm::kNumber;
}

namespace {
// Drops `head` characters from the front and one from the back.
std::optional<std::u16string_view> Inside(std::u16string_view tag, std::size_t head) {
  // Keeps the unsigned subtraction below from wrapping; a tag of exactly head + 1 characters gives
  // an empty view.
  if (tag.size() < head + 1) return std::nullopt;
  return tag.substr(head, tag.size() - head - 1);
}
}  // namespace

// "T=RGB(1,2,3)" leaves "1,2,3", with commas at 1 and 3. A third comma would stay in blue.
std::optional<RgbText> SplitRgb(std::u16string_view tag) {
  const auto inside = Inside(tag, 6);
  if (!inside) return std::nullopt;
  const std::size_t c1 = inside->find(u',');
  if (c1 == std::u16string_view::npos) return std::nullopt;
  const std::size_t c2 = inside->find(u',', c1 + 1);
  if (c2 == std::u16string_view::npos) return std::nullopt;
  return RgbText{inside->substr(0, c1), inside->substr(c1 + 1, c2 - c1 - 1),
                 inside->substr(c2 + 1)};
}

// "T=QBCOLOR(13)" has 13 characters, so 13 - 10 - 1 = 2 remain: "13".
std::optional<std::u16string_view> QbColorIndexText(std::u16string_view tag) {
  return Inside(tag, 10);
}

}  // namespace scrivet::render
