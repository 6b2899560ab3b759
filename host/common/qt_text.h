// Text between the platform's boundary, which speaks UTF-16 strings, and Qt (platform-internal).
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace host {

// A copy of the text as a QString.
inline QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// The text without a copy, for the length of one call: whatever keeps it longer (a cache) makes
// its own copy. The caller's text must outlive the QString.
inline QString BorrowQString(std::u16string_view text) {
  return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()),
                              static_cast<qsizetype>(text.size()));
}

// The characters of a QString, without a copy, for as long as it lives unchanged.
inline std::u16string_view ToView(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.constData()), std::size_t(text.size())};
}

// Whether two names are the same but for case, as Qt compares them, without copying either: late
// binding looks a member up by name on every call.
inline bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return QStringView(a.data(), static_cast<qsizetype>(a.size()))
             .compare(QStringView(b.data(), static_cast<qsizetype>(b.size())),
                      Qt::CaseInsensitive) == 0;
}

inline std::u16string ToU16(const QString& text) {
  return text.toStdU16String();
}

}  // namespace host
