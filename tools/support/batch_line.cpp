/*
 * Turns one JSON line of a batch into a BatchJobLine, and a job's result back into one line of
 * JSON. On the way in, Qt parses the whole line, the raw text is scanned again for a key given
 * twice, and then each key's value is checked for its type and stored. The first fault met is
 * thrown as a host::PlatformError, so a caller gets a complete job or none. On the way out, the
 * answer's outer object is put together by hand and Qt writes the values inside it. No state is
 * kept between calls.
 */
#include "tools/batch_line.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>

#include "host/errors.h"
#include "qstring.h"

namespace tools {
namespace {

using host::Variant;

// Never returns, so the checks below can go straight on to use the value they have just tested.
[[noreturn]] void Bad(const QString& reason) {
  throw host::PlatformError(host::ErrorNumber::kInvalidFileFormat, reason.toStdString());
}

// A JSON value as the value of a property write: whole numbers in the 32-bit range stay whole.
Variant ValueOf(const QJsonValue& json, const QString& property) {
  switch (json.type()) {
    case QJsonValue::String:
      return json.toString().toStdU16String();
    case QJsonValue::Bool:
      return json.toBool();
    case QJsonValue::Double: {
      const double number = json.toDouble();
      // The range is tested before the cast, because casting a double outside it is undefined. So
      // 3 and 3.0 both become the integer 3, while 2.5 and 2147483648 stay doubles.
      if (std::trunc(number) == number && number >= std::numeric_limits<std::int32_t>::min() &&
          number <= std::numeric_limits<std::int32_t>::max()) {
        return static_cast<std::int32_t>(number);
      }
      return number;
    }
    // Null, lists and objects end here; the message names the property, since one line may set
    // many.
    default:
      Bad(QStringLiteral("the value of %1 is not text, a number or true/false").arg(property));
  }
}

// A float is widened to double, so 0.1f is written as 0.10000000149011612. JSON has no infinity or
// NaN, and Qt writes null for them.
QJsonValue JsonOf(const Variant& value) {
  struct {
    QJsonValue operator()(std::monostate) const { return QJsonValue::Null; }
    QJsonValue operator()(bool b) const { return b; }
    QJsonValue operator()(std::int16_t v) const { return v; }
    QJsonValue operator()(std::int32_t v) const { return v; }
    QJsonValue operator()(float v) const { return static_cast<double>(v); }
    QJsonValue operator()(double v) const { return v; }
    QJsonValue operator()(const std::u16string& s) const { return ToQString(s); }
  } json;
  return std::visit(json, value);
}

// The first key that the line's object gives a second time, if any: Qt's parser keeps only the
// last value of such a key, and which of the two the user meant is anybody's guess. The text is
// well-formed JSON, as Qt has parsed it; only the object's own keys are looked at.
std::optional<QString> RepeatedKey(QByteArrayView text) {
  qsizetype at = text.indexOf('{') + 1;  // only blanks (or a byte order mark) come before it
  const auto skip_space = [&] {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) {
      ++at;
    }
  };
  // From the opening quote to just past the closing one.
  const auto skip_string = [&] {
    // A backslash takes the next character with it, so an escaped quote does not end the string.
    for (++at; at < text.size() && text[at] != '"'; ++at) {
      if (text[at] == '\\') ++at;
    }
    ++at;
  };
  QSet<QString> seen;  // a hostile line may hold a million keys
  for (;;) {
    skip_space();
    if (at >= text.size() || text[at] != '"') return std::nullopt;  // '}': no more keys
    const qsizetype start = at;
    skip_string();
    // A string without a closing quote leaves the position one past the end of the text; one that
    // closes on the last character leaves it exactly at the end.
    if (at > text.size()) return std::nullopt;
    // Decoded when it has an escape, so that "out" and "\u006Fut" are the same key.
    const QByteArrayView quoted = text.sliced(start, at - start);
    const QString key =
        quoted.contains('\\')
            ? QJsonDocument::fromJson("[" + quoted.toByteArray() + "]").array().at(0).toString()
            : QString::fromUtf8(quoted.sliced(1, quoted.size() - 2));
    if (seen.contains(key)) return key;
    seen.insert(key);
    skip_space();
    ++at;  // ':'
    // The value, to the ',' or '}' that ends it at the object's own depth.
    for (int depth = 0; at < text.size(); ++at) {
      const char c = text[at];
      if (c == '"') {
        skip_string();
        // skip_string has already passed the closing quote. Without this step back, the loop's own
        // increment would jump over the comma or brace that follows.
        --at;
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if (c == ']' || c == '}') {
        // A closing bracket met at depth 0 is the object's own brace, so there are no more keys.
        if (depth-- == 0) return std::nullopt;
      } else if (c == ',' && depth == 0) {
        // The break skips the loop's increment, so the comma is stepped over here.
        ++at;
        break;
      }
    }
  }
}

}  // namespace

BatchJobLine ParseBatchJobLine(std::string_view line) {
  QJsonParseError error{};
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())), &error);
  if (error.error != QJsonParseError::NoError) {
    Bad(QStringLiteral("not JSON: %1").arg(error.errorString()));
  }
  if (!document.isObject()) Bad(QStringLiteral("not a JSON object"));
  // Must come after the two checks above, as the scan relies on well-formed text with an object in
  // it.
  if (const auto key = RepeatedKey(QByteArrayView(line.data(), qsizetype(line.size())))) {
    Bad(QStringLiteral("the key \"%1\" is given twice").arg(*key));
  }
  const QJsonObject object = document.object();
  BatchJobLine job;
  // QJsonObject gives its keys sorted, not as the line has them. With faults in both "name" and
  // "format", the one in "format" is reported.
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QString key = it.key();
    const QJsonValue value = it.value();
    if (key == QLatin1String("set")) {
      if (!value.isArray()) Bad(QStringLiteral("\"set\" is not a list of [PROPERTY, VALUE] pairs"));
      for (const QJsonValue& pair : value.toArray()) {
        const QJsonArray entry = pair.toArray();
        // The size is tested before entry[0] is read; a pair that is no list gives an empty array
        // here.
        if (!pair.isArray() || entry.size() != 2 || !entry[0].isString()) {
          Bad(QStringLiteral("\"set\" is not a list of [PROPERTY, VALUE] pairs"));
        }
        const QString property = entry[0].toString();
        // Pairs are appended in the line's order, and a property named twice keeps both writes.
        job.set.emplace_back(property.toStdU16String(), ValueOf(entry[1], property));
      }
    } else if (key == QLatin1String("get")) {
      if (!value.isArray()) Bad(QStringLiteral("\"get\" is not a list of property names"));
      for (const QJsonValue& name : value.toArray()) {
        if (!name.isString()) Bad(QStringLiteral("\"get\" is not a list of property names"));
        job.get.push_back(name.toString().toStdU16String());
      }
    } else if (key == QLatin1String("out")) {
      if (!value.isString()) Bad(QStringLiteral("\"out\" is not a file name"));
      job.out = value.toString().toStdString();
    } else if (key == QLatin1String("scale")) {
      if (!value.isDouble()) Bad(QStringLiteral("\"scale\" is not a number"));
      job.scale = value.toDouble();
    } else if (key == QLatin1String("trim")) {
      if (!value.isDouble() && !value.isBool()) {
        Bad(QStringLiteral("\"trim\" is not a margin in pixels or true/false"));
      }
      // A margin of 4 is stored as 4 and true as 0; false leaves the field as BatchJobLine starts
      // it.
      if (value.isDouble()) {
        job.trim = value.toDouble();
      } else if (value.toBool()) {
        job.trim = 0;
      }
    } else if (key == QLatin1String("transparent")) {
      if (!value.isBool()) Bad(QStringLiteral("\"transparent\" is not true/false"));
      job.transparent = value.toBool();
    } else if (key == QLatin1String("format")) {
      if (!value.isString()) Bad(QStringLiteral("\"format\" is not a format's name"));
      job.format = value.toString().toStdString();
    } else if (key == QLatin1String("trace")) {
      if (!value.isString()) Bad(QStringLiteral("\"trace\" is not a file name"));
      job.trace = value.toString().toStdString();
    } else if (key == QLatin1String("name")) {
      if (!value.isString()) Bad(QStringLiteral("\"name\" is not text"));
      job.name = value.toString().toStdU16String();
    } else {
      // An unknown key fails the line, so a misspelt one is reported instead of being ignored.
      Bad(QStringLiteral("unknown key \"%1\" (known: set, get, out, scale, trim, transparent, "
                         "format, trace, name)")
              .arg(key));
    }
  }
  return job;
}

std::string BatchMessagesText(const std::vector<BatchMessage>& messages) {
  QJsonArray array;
  for (const BatchMessage& message : messages) {
    QJsonObject json{{"text", ToQString(message.text)}};
    // "cause" and "at" are left out when unset, not written as null. No messages at all gives [].
    if (message.cause) json[QLatin1String("cause")] = ToQString(*message.cause);
    if (message.at) json[QLatin1String("at")] = static_cast<qint64>(*message.at);
    array.append(json);
  }
  return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

// A result may read {"line":3,"status":0,"get":{"Caption":"Hi"},"messages":[]}. The compact form
// and JSON's escaping of line breaks keep it on one line.
std::string BatchResultText(const BatchResultLine& result) {
  // QJsonObject sorts its keys; the order of the gets is kept by writing them in order here.
  QByteArray text = "{\"line\":" + QByteArray::number(static_cast<qlonglong>(result.line)) +
                    ",\"status\":" + QByteArray::number(result.status);
  const auto compact = [](const QJsonValue& value) {
    // A QJsonDocument holds only an array or an object, so the value is wrapped in an array and
    // the brackets are cut off again: ["Hi"] becomes "Hi", quoted and escaped by Qt.
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
  };
  text += ",\"get\":{";
  for (std::size_t i = 0; i < result.get.size(); ++i) {
    if (i > 0) text += ',';
    text += compact(ToQString(result.get[i].first)) + ':' + compact(JsonOf(result.get[i].second));
  }
  text += "},\"messages\":" + QByteArray::fromStdString(BatchMessagesText(result.messages));
  // The key is present only when there is an error text.
  if (!result.error.empty()) {
    text += ",\"error\":" + compact(QString::fromStdString(result.error));
  }
  text += '}';
  return text.toStdString();
}

}  // namespace tools
