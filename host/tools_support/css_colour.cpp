#include "host/css_colour.h"

#include <QColor>
#include <QString>

#include <algorithm>

#include "common/qt_text.h"

namespace host {
namespace {

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

std::optional<OleColor> CssColour(std::u16string_view text) {
  QColor colour;
  if (!text.empty() && text.front() == u'#') {
    const std::u16string_view digits = text.substr(1);
    if ((digits.size() != 3 && digits.size() != 6) ||
        !std::all_of(digits.begin(), digits.end(), IsHexDigit)) {
      return std::nullopt;
    }
    colour = QColor::fromString(ToQString(text));
  } else {
    // Qt knows the names of SVG 1.1 and CSS 3; CSS Color 4 added rebeccapurple, which Qt 6.4
    // does not know. "transparent" is a name for no colour at all.
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsLetter)) return std::nullopt;
    const QString name = ToQString(text).toLower();
    if (name == QLatin1String("transparent")) return std::nullopt;
    colour = name == QLatin1String("rebeccapurple") ? QColor(0x66, 0x33, 0x99)
                                                    : QColor::fromString(name);
  }
  if (!colour.isValid()) return std::nullopt;
  return OleColor(colour.red()) | OleColor(colour.green()) << 8 | OleColor(colour.blue()) << 16;
}

}  // namespace host
