/*
 * Converts text between UTF-8 and UTF-16 by way of QString, writes variants as text and resolves
 * paths.
 */
#include "host/text.h"

#include <QFileInfo>
#include <QString>

#include "common/qt_text.h"
#include "common/small_file.h"
#include "host/paths.h"

namespace host {

namespace {}  // namespace

std::u16string FromUtf8(std::string_view text) {
  // The length is passed, so the view needs no terminator and an embedded U+0000 survives. Invalid
  // bytes become U+FFFD.
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()),
                        static_cast<std::size_t>(q.size()));
}

std::string ToUtf8(std::u16string_view text) {
  return ToQString(text).toStdString();
}

// std::visit picks the overload for the type held; an empty variant gives empty text.
std::u16string ValueText(const Variant& value) {
  struct {
    QString operator()(std::monostate) const { return {}; }
    QString operator()(bool b) const {
      return b ? QStringLiteral("true") : QStringLiteral("false");
    }
    QString operator()(std::int16_t v) const { return QString::number(v); }
    QString operator()(std::int32_t v) const { return QString::number(v); }
    // Nine significant digits are enough to read the same float back, and 17 do so for a double:
    // 0.1f becomes 0.100000001.
    QString operator()(float v) const { return QString::number(v, 'g', 9); }
    QString operator()(double v) const { return QString::number(v, 'g', 17); }
    QString operator()(const std::u16string& s) const { return ToQString(s); }
  } text;
  const QString q = std::visit(text, value);
  return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()),
                        static_cast<std::size_t>(q.size()));
}

std::string AbsolutePath(const std::string& path) {
  CheckPathIsText(path);
  return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

std::string CanonicalPath(const std::string& path) {
  CheckPathIsText(path);
  // Resolves symbolic links, and gives an empty string when the path does not exist, unlike
  // AbsolutePath.
  return QFileInfo(QString::fromStdString(path)).canonicalFilePath().toStdString();
}

}  // namespace host
