#include "runtime/message_place.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <optional>
#include <string>

#include "common/qt_text.h"
#include "host/message_service.h"

namespace host {
namespace {

// A caption longer than this is shown as this many characters around the place.
constexpr std::size_t kShownCharacters = 60;

// How a character is shown on the caption's line: a control character as its picture (U+2400
// and on, U+2421 for DEL), so that a line break or a tab neither ends the line nor moves the "^";
// any other as it is.
char32_t Shown(char32_t c) {
  if (c < 0x20) return 0x2400 + c;
  if (c == 0x7F) return 0x2421;
  if (c >= 0x80 && c < 0xA0) return 0xFFFD;
  return c;
}

// The columns a terminal gives the character, as the C library's UTF-8 locale counts them: two
// for a wide East Asian character or an emoji, none for a combining mark.
int Columns(char32_t c) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8 == static_cast<locale_t>(0)) return 1;
  const locale_t before = uselocale(utf8);
  const int columns = wcwidth(static_cast<wchar_t>(c));
  uselocale(before);
  return columns < 0 ? 1 : columns;
}

}  // namespace

std::size_t CharacterAt(const CaptionPlace& place) {
  const std::u16string_view before = place.caption.substr(0, place.position - 1);
  return static_cast<std::size_t>(ToQString(before).toUcs4().size()) + 1;
}

std::optional<MessagePlace> PlaceOfMessage() {
  const CaptionPlace place = CurrentCaptionPlace();
  if (place.position == 0 || place.position > place.caption.size()) return std::nullopt;
  return MessagePlace{std::u16string(place.caption), CharacterAt(place)};
}

std::string PlaceLines(const MessagePlace& place) {
  const QList<uint> characters = ToQString(place.caption).toUcs4();
  const std::size_t count = static_cast<std::size_t>(characters.size());
  const std::size_t at = place.at == 0 ? 1 : place.at;
  std::size_t first = 0, end = count;
  if (count > kShownCharacters) {
    // The place stands at the middle of what is shown, unless the caption ends sooner.
    first = at - 1 > kShownCharacters / 2 ? at - 1 - kShownCharacters / 2 : 0;
    first = std::min(first, count - kShownCharacters);
    end = first + kShownCharacters;
  }
  std::u32string line = U"    ";
  std::size_t caret = line.size();
  if (first > 0) {
    line += U"...";
    caret += 3;
  }
  for (std::size_t i = first; i < end; ++i) {
    const char32_t shown = Shown(static_cast<char32_t>(characters[static_cast<qsizetype>(i)]));
    line += shown;
    if (i + 1 < at) caret += static_cast<std::size_t>(Columns(shown));
  }
  if (end < count) line += U"...";
  const QString text = QStringLiteral("  at: character %1\n").arg(place.at) +
                       QString::fromUcs4(line.data(), static_cast<qsizetype>(line.size())) +
                       QStringLiteral("\n") + QString(static_cast<qsizetype>(caret), u' ') +
                       QStringLiteral("^\n");
  return text.toStdString();
}

}  // namespace host
