/*
 * Converts text by way of QString, and prints a variant through a visitor with one overload for
 * each kind of value.
 */
#include "tools/text.h"

#include <QString>
#include <QStringDecoder>

#include "qstring.h"

namespace tools {

std::u16string FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String();
}

bool IsUtf8(std::string_view text) {
  // Stateless makes a sequence cut off at the end an error, instead of holding it back for a next
  // call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // decode() returns a lazy result; storing it as a QString runs the decoder, so hasError() has an
  // answer only afterwards.
  const QString decoded = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
  return !decoder.hasError();
}

std::string ToUtf8(std::u16string_view text) {
  return ToQString(text).toStdString();
}

std::u16string ValueText(const host::Variant& value) {
  struct {
    QString operator()(std::monostate) const { return {}; }
    QString operator()(bool b) const {
      return b ? QStringLiteral("true") : QStringLiteral("false");
    }
    QString operator()(std::int16_t v) const { return QString::number(v); }
    QString operator()(std::int32_t v) const { return QString::number(v); }
    // 0.5 prints as 0.5, but 0.1 as 0.100000001.
    QString operator()(float v) const { return QString::number(v, 'g', 9); }
    QString operator()(double v) const { return QString::number(v, 'g', 17); }
    QString operator()(const std::u16string& s) const { return ToQString(s); }
  } text;
  return std::visit(text, value).toStdU16String();
}

}  // namespace tools
