/*
 * Turns a form's JSON text into a FormDesign and back, and throws BadForm with the place of the
 * fault when the text breaks a rule. FormFromJson parses the text, wraps its objects in Fields,
 * which checks type and range as it hands a value out, and gives each control to ReadControl,
 * which fills the property bag through TypedValue. The first fault ends the read, so a caller gets
 * a whole design or none. FormToJson writes the same keys, with EntryJson for the bag's entries,
 * so a key added on one side must be added on the other.
 */
#include "container/form_schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

#include "common/qt_text.h"
#include "container/json_position.h"
#include "container/variant_json.h"

namespace host {
namespace {

constexpr char kFormat[] = "scrivet-form";
// Both the version written and the highest one read: after raising it, a program built with the
// lower number refuses the new files.
constexpr int kVersion = 1;

QString LineAndColumn(const QByteArray& text, qsizetype offset) {
  int line = 1;
  qsizetype line_start = 0;
  for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') ++line, line_start = i + 1;
  }
  return QStringLiteral("line %1, column %2").arg(line).arg(offset - line_start + 1);
}

// Reads the typed fields of one JSON object, naming the place of any fault.
class Fields {
 public:
  // The object is held by value, so a Fields may be built from the temporary that toObject()
  // returns.
  Fields(const QJsonObject& object, QString where) : object_(object), where_(std::move(where)) {}

  bool Has(const char* key) const { return object_.contains(QLatin1String(key)); }

  QString Text(const char* key, const QString& fallback) const {
    const QJsonValue value = object_.value(QLatin1String(key));
    // The fallback stands in for a missing key only. A JSON null is a value that is there, so it
    // goes on to the type check and fails.
    if (value.isUndefined()) return fallback;
    if (!value.isString()) Fail(key, "must be text");
    return value.toString();
  }
  QString RequiredText(const char* key) const {
    if (!Has(key)) throw BadForm(QStringLiteral("%1 has no \"%2\"").arg(where_, key));
    return Text(key, {});
  }
  double Number(const char* key, double fallback, double low, double high) const {
    const QJsonValue value = object_.value(QLatin1String(key));
    if (value.isUndefined()) return fallback;
    if (!value.isDouble()) Fail(key, "must be a number");
    const double number = value.toDouble();
    // Both ends are allowed. The test is negated so that a NaN, for which each comparison is
    // false, would fail as well.
    if (!(number >= low && number <= high)) {
      Fail(key, QStringLiteral("must be from %1 to %2").arg(low).arg(high));
    }
    return number;
  }
  bool Boolean(const char* key, bool fallback) const {
    const QJsonValue value = object_.value(QLatin1String(key));
    if (value.isUndefined()) return fallback;
    if (!value.isBool()) Fail(key, "must be true or false");
    return value.toBool();
  }
  QJsonArray Array(const char* key) const {
    const QJsonValue value = object_.value(QLatin1String(key));
    // A missing list reads as an empty one, so callers loop over the result without asking first.
    if (value.isUndefined()) return {};
    if (!value.isArray()) Fail(key, "must be a list");
    return value.toArray();
  }
  const QJsonObject& object() const { return object_; }
  const QString& where() const { return where_; }

  [[noreturn]] void Fail(const char* key, const QString& what) const {
    throw BadForm(QStringLiteral("%1: \"%2\" %3").arg(where_, QLatin1String(key), what));
  }

 private:
  QJsonObject object_;
  QString where_;
};

// Positions and sizes: twips, within what a window can hold.
constexpr double kMaxTwips = 1e7;

// Without a "type" the JSON value alone decides the variant; with one, VariantOfType does, and no
// result from it is reported as an unknown type name. A missing "value" is passed on as undefined,
// since EntryJson leaves that key out for a null.
Variant TypedValue(const Fields& entry) {
  const QJsonValue value = entry.object().value(QLatin1String("value"));
  if (value.isArray() || value.isObject()) entry.Fail("value", "must be a single value");
  if (!entry.Has("type")) return NaturalVariant(value);
  const QString type = entry.Text("type", {});
  if (auto typed = VariantOfType(type, value)) return *typed;
  entry.Fail("type", QStringLiteral("is \"%1\", which is not a value type").arg(type));
}

QJsonObject EntryJson(const StoredPropertyBag::Entry& entry) {
  QJsonObject json;
  json[QLatin1String("key")] = ToQString(entry.key);
  const TypedJson typed = VariantToJson(entry.value);
  // Written for every entry, because JSON has a single number type and the value alone could not
  // tell an integer from a floating-point variant.
  json[QLatin1String("type")] = typed.type;
  if (!typed.value.isNull()) json[QLatin1String("value")] = typed.value;
  return json;
}

// Reads a control's design; line_of(i) names where its property i starts in the text.
template <typename LineOf>
ControlDesign ReadControl(const Fields& fields, LineOf line_of) {
  ControlDesign control;
  control.name = ToU16(fields.RequiredText("name"));
  // RequiredText only asks that the key is there and holds text, so "" gets this far.
  if (control.name.empty()) fields.Fail("name", "must not be empty");
  control.progid = ToU16(fields.Text("progid", {}));
  control.left = static_cast<float>(fields.Number("left", 0, -kMaxTwips, kMaxTwips));
  control.top = static_cast<float>(fields.Number("top", 0, -kMaxTwips, kMaxTwips));
  // Sizes start at 0, while the positions above may be negative.
  control.width = static_cast<float>(fields.Number("width", 0, 0, kMaxTwips));
  control.height = static_cast<float>(fields.Number("height", 0, 0, kMaxTwips));
  const QJsonArray properties = fields.Array("properties");
  for (qsizetype i = 0; i < properties.size(); ++i) {
    const QString where = QStringLiteral("%1, property %2").arg(fields.where()).arg(i + 1);
    if (!properties[i].isObject()) throw BadForm(where + QStringLiteral(" is not an object"));
    const Fields entry(properties[i].toObject(), where);
    const QString key = entry.RequiredText("key");
    if (key.isEmpty()) entry.Fail("key", "must not be empty");
    // A bag holds one value a key, and which of two the control would read is anybody's guess.
    if (control.properties.Find(ToU16(key)) != nullptr) {
      // The loop needs no bound: Find has just matched a key that an earlier item put in the bag,
      // so it stops before i. It must ignore case as the bag does. With keys "Caption", "Text",
      // "caption", the third is refused at i = 2, first stays 0, and the message names property 3
      // and property 1.
      qsizetype first = 0;
      while (properties[first]
                 .toObject()
                 .value(QLatin1String("key"))
                 .toString()
                 .compare(key, Qt::CaseInsensitive) != 0) {
        ++first;
      }
      throw BadForm(QStringLiteral("%1 (%2): the key \"%3\" is given already by property %4")
                        .arg(where, line_of(i), key)
                        .arg(first + 1));
    }
    // The key is new to the bag here, so Set appends and the entries keep the order of the list.
    control.properties.Set(ToU16(key), TypedValue(entry));
  }
  return control;
}

}  // namespace

FormDesign FormFromJson(const QByteArray& text) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError) {
    throw BadForm(
        QStringLiteral("%1 (%2)").arg(error.errorString(), LineAndColumn(text, error.offset)));
  }
  if (!document.isObject()) throw BadForm(QStringLiteral("the document is not a JSON object"));
  const Fields top(document.object(), QStringLiteral("the form"));
  // A missing "format", or one that is not text, reads as an empty string and so fails this
  // comparison too.
  if (top.object().value(QLatin1String("format")).toString() != QLatin1String(kFormat)) {
    throw BadForm(QStringLiteral("\"format\" is not \"%1\"").arg(QLatin1String(kFormat)));
  }
  // The upper limit is far above kVersion so that a newer file reaches the clearer message below:
  // 2 passes here and is then refused as newer, while 0 fails the range. A file without a version
  // is read as the current one.
  const double version = top.Number("version", kVersion, 1, 1e9);
  if (version > kVersion) {
    throw BadForm(QStringLiteral("version %1 is newer than this program reads (%2)")
                      .arg(version)
                      .arg(kVersion));
  }

  FormDesign form;
  form.name = ToU16(top.Text("name", ToQString(form.name)));
  // The name must be read first, since it is the fallback: a form named "Main" with no caption
  // gets the caption "Main".
  form.caption = ToU16(top.Text("caption", ToQString(form.name)));
  form.client_width =
      static_cast<float>(top.Number("clientWidth", form.client_width, 0, kMaxTwips));
  form.client_height =
      static_cast<float>(top.Number("clientHeight", form.client_height, 0, kMaxTwips));
  const QJsonArray controls = top.Array("controls");
  const JsonPosition position(text);
  for (qsizetype i = 0; i < controls.size(); ++i) {
    const QString where = QStringLiteral("control %1").arg(i + 1);
    if (!controls[i].isObject()) throw BadForm(where + QStringLiteral(" is not an object"));
    // ReadControl calls this only for a repeated key, so a sound form costs no walk through the
    // text. Indexes count from 0 here, though messages count from 1. A step that finds nothing
    // gives -1, which the later steps carry through to "place unknown".
    const auto line_of = [&](qsizetype property) {
      const qsizetype control = position.Item(position.Member(position.Root(), u"controls"), i);
      const qsizetype at = position.Item(position.Member(control, u"properties"), property);
      return at < 0 ? QStringLiteral("place unknown") : LineAndColumn(text, at);
    };
    form.controls.push_back(ReadControl(Fields(controls[i].toObject(), where), line_of));
  }
  const QJsonArray timers = top.Array("timers");
  for (qsizetype i = 0; i < timers.size(); ++i) {
    const QString where = QStringLiteral("timer %1").arg(i + 1);
    if (!timers[i].isObject()) throw BadForm(where + QStringLiteral(" is not an object"));
    const Fields fields(timers[i].toObject(), where);
    TimerDesign timer;
    timer.name = ToU16(fields.RequiredText("name"));
    const double interval = fields.Number("interval", 0, 0, 65535);
    // With the range checked above, this makes the cast below exact: 250 passes, 250.5 is refused.
    if (interval != std::trunc(interval)) fields.Fail("interval", "must be whole milliseconds");
    timer.interval = static_cast<std::int32_t>(interval);
    timer.enabled = fields.Boolean("enabled", true);
    form.timers.push_back(std::move(timer));
  }
  return form;
}

// QJsonObject keeps its keys sorted, so the order of the assignments does not show in the text;
// controls, properties and timers keep the order of their lists.
QByteArray FormToJson(const FormDesign& form) {
  QJsonObject top;
  top[QLatin1String("format")] = QLatin1String(kFormat);
  top[QLatin1String("version")] = kVersion;
  top[QLatin1String("name")] = ToQString(form.name);
  top[QLatin1String("caption")] = ToQString(form.caption);
  top[QLatin1String("clientWidth")] = form.client_width;
  top[QLatin1String("clientHeight")] = form.client_height;
  QJsonArray controls;
  for (const ControlDesign& control : form.controls) {
    QJsonObject json;
    json[QLatin1String("name")] = ToQString(control.name);
    // An empty progid is left out, and ReadControl reads the missing key back as empty.
    if (!control.progid.empty()) json[QLatin1String("progid")] = ToQString(control.progid);
    json[QLatin1String("left")] = control.left;
    json[QLatin1String("top")] = control.top;
    json[QLatin1String("width")] = control.width;
    json[QLatin1String("height")] = control.height;
    QJsonArray properties;
    for (const auto& entry : control.properties.entries()) properties.append(EntryJson(entry));
    json[QLatin1String("properties")] = properties;
    controls.append(json);
  }
  top[QLatin1String("controls")] = controls;
  QJsonArray timers;
  for (const TimerDesign& timer : form.timers) {
    QJsonObject json;
    json[QLatin1String("name")] = ToQString(timer.name);
    json[QLatin1String("interval")] = timer.interval;
    json[QLatin1String("enabled")] = timer.enabled;
    timers.append(json);
  }
  top[QLatin1String("timers")] = timers;
  return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

}  // namespace host
