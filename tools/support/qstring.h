// Text between the platform's UTF-16 strings and Qt's, for the tools' own JSON and conversions.
#pragma once

#include <QString>

#include <string_view>

namespace tools {

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tools
