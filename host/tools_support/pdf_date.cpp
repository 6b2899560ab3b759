#include "tools_support/pdf_date.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtGlobal>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "host/errors.h"

namespace host {
namespace {

// 9999-12-31 23:59:59 UTC: a PDF date has four digits of year.
constexpr std::int64_t kLastSecond = 253402300799;

std::optional<std::int64_t> SourceDateEpoch() {
  if (!qEnvironmentVariableIsSet("SOURCE_DATE_EPOCH")) return std::nullopt;
  const QByteArray text = qgetenv("SOURCE_DATE_EPOCH");
  std::int64_t seconds = -1;
  const auto [end, error] = std::from_chars(text.constData(), text.constEnd(), seconds);
  if (text.isEmpty() || error != std::errc() || end != text.constEnd() || seconds < 0 ||
      seconds > kLastSecond || text.front() == '-') {
    throw PlatformError(ErrorNumber::kInvalidProcedureCall,
                        "SOURCE_DATE_EPOCH is not a whole number of seconds since 1970: '" +
                            text.toStdString() + "'");
  }
  return seconds;
}

}  // namespace

QByteArray WithSourceDate(QByteArray pdf) {
  const std::optional<std::int64_t> seconds = SourceDateEpoch();
  // The writer (cairo) writes the date once, in the document's information, as
  // "/CreationDate (D:YYYYMMDDHHmmSS" and the zone. The entry is rewritten in place, blanks
  // filling what the new one leaves: every byte offset in the file's cross-reference table stays
  // right, and blanks between a dictionary's entries mean nothing. cairo's own creation-date
  // setting is no way round this: cairo 1.16 writes that date without its "D:", and has no
  // documented way to leave the date out.
  const QByteArray key = "/CreationDate (";
  const qsizetype start = pdf.indexOf(key);
  if (start < 0) return pdf;
  const qsizetype close = pdf.indexOf(')', start + key.size());
  if (close < 0) return pdf;
  const qsizetype length = close + 1 - start;
  QByteArray entry;
  if (seconds) {
    const QDateTime date = QDateTime::fromSecsSinceEpoch(*seconds, QTimeZone::utc());
    entry = key + "D:" + date.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)";
  }
  if (entry.size() > length) return pdf;  // not the entry the writer writes
  entry.append(length - entry.size(), ' ');
  pdf.replace(start, length, entry);
  return pdf;
}

}  // namespace host
