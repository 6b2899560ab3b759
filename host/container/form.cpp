// Form files: reading and writing a window's design settings as JSON, and saving and restoring
// placed controls through their property bags.
#include "host/form.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSaveFile>
#include <QString>

#include <charconv>
#include <cmath>
#include <limits>

#include "host/container.h"
#include "host/errors.h"

namespace host {
namespace {

// The marker FormText writes under "format" and ReadForm demands before it reads any other field.
constexpr char kFormat[] = "scrivet-form";
// The version FormText writes and the highest one ReadForm accepts.
constexpr int kVersion = 1;
// Form files are a few kilobytes; anything far larger is not one of ours.
constexpr qint64 kMaxFormBytes = 16 * 1024 * 1024;

// Copies the UTF-16 units as they are; the cast relies on QChar and char16_t having the same size
// and layout.
QString Q(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}
std::u16string U(const QString& text) {
  return text.toStdU16String();
}

// A form that cannot be understood; the message names the file and what is wrong.
class BadForm {
 public:
  // Carries only the reason. ReadForm does not know the file's name, so its callers catch this and
  // let Raise add the name.
  explicit BadForm(QString reason) : reason_(std::move(reason)) {}
  const QString& reason() const { return reason_; }

 private:
  QString reason_;
};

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
  // The object is held by value, so a Fields may be built from a temporary such as
  // controls[i].toObject().
  Fields(const QJsonObject& object, QString where) : object_(object), where_(std::move(where)) {}

  bool Has(const char* key) const { return object_.contains(QLatin1String(key)); }

  // The fallback is for an absent key only. A key present as null is not undefined, so it fails
  // the type test; Number, Boolean and Array follow the same rule.
  QString Text(const char* key, const QString& fallback) const {
    const QJsonValue value = object_.value(QLatin1String(key));
    if (value.isUndefined()) return fallback;
    if (!value.isString()) Fail(key, "must be text");
    return value.toString();
  }
  // Demands that the key is there and holds text. An empty string passes, so callers that need
  // more test for it themselves.
  QString RequiredText(const char* key) const {
    if (!Has(key)) throw BadForm(QStringLiteral("%1 has no \"%2\"").arg(where_, key));
    return Text(key, {});
  }
  double Number(const char* key, double fallback, double low, double high) const {
    const QJsonValue value = object_.value(QLatin1String(key));
    if (value.isUndefined()) return fallback;
    if (!value.isDouble()) Fail(key, "must be a number");
    const double number = value.toDouble();
    // Both limits are allowed. The range test is negated as a whole so that a NaN, for which both
    // comparisons are false, would fail too.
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
    if (value.isUndefined()) return {};
    if (!value.isArray()) Fail(key, "must be a list");
    return value.toArray();
  }
  const QJsonObject& object() const { return object_; }
  const QString& where() const { return where_; }

  // Being [[noreturn]] lets TypedValue end in a call to Fail with no return after it.
  [[noreturn]] void Fail(const char* key, const QString& what) const {
    throw BadForm(QStringLiteral("%1: \"%2\" %3").arg(where_, QLatin1String(key), what));
  }

 private:
  QJsonObject object_;
  QString where_;
};

// Positions and sizes: twips, within what a window can hold.
constexpr double kMaxTwips = 1e7;

// The JSON value as the variant it naturally is.
Variant NaturalValue(const QJsonValue& value) {
  if (value.isBool()) return value.toBool();
  if (value.isString()) return U(value.toString());
  if (value.isDouble()) {
    const double number = value.toDouble();
    // A whole number that fits 32 bits becomes an integer and any other stays a double: 3 and 3.0
    // both give the integer 3, while 2.5 and 3000000000 remain doubles.
    if (number == std::trunc(number) && number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max()) {
      return static_cast<std::int32_t>(number);
    }
    return number;
  }
  // Null and an absent value both end here, as an empty variant.
  return std::monostate{};
}

// A non-finite number is kept as text ("inf", "-inf", "nan"), which JSON cannot hold.
std::optional<double> FloatingValue(const QJsonValue& value) {
  if (value.isDouble()) return value.toDouble();
  if (value.isString()) {
    const QString text = value.toString();
    if (text == QLatin1String("inf")) return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-inf")) return -std::numeric_limits<double>::infinity();
    if (text == QLatin1String("nan")) return std::numeric_limits<double>::quiet_NaN();
  }
  return std::nullopt;
}

// Gives a result only when the number is whole and within Int's range, so the cast is exact. For
// std::int16_t, 32767 passes while 32768 and 1.5 give nothing. The range must be tested before the
// cast, since converting an out-of-range double to an integer is undefined.
template <typename Int>
std::optional<Int> IntegerValue(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  if (number != std::trunc(number) || number < std::numeric_limits<Int>::min() ||
      number > std::numeric_limits<Int>::max()) {
    return std::nullopt;
  }
  return static_cast<Int>(number);
}

// Lets the declared type choose the variant's alternative, with NaturalValue as the way out when
// the value does not fit. Type "i2" with 70000 is too large for 16 bits, so the control gets the
// 32-bit integer 70000. An unknown type name, or a list or object as the value, rejects the whole
// form instead.
Variant TypedValue(const Fields& entry) {
  const QJsonValue value = entry.object().value(QLatin1String("value"));
  if (value.isArray() || value.isObject()) entry.Fail("value", "must be a single value");
  if (!entry.Has("type")) return NaturalValue(value);
  const QString type = entry.Text("type", {});
  // A value that does not fit its declared type reaches the control as what it is.
  if (type == QLatin1String("empty")) return std::monostate{};
  if (type == QLatin1String("bool")) {
    return value.isBool() ? Variant(value.toBool()) : NaturalValue(value);
  }
  if (type == QLatin1String("i2")) {
    if (auto number = IntegerValue<std::int16_t>(value)) return *number;
    return NaturalValue(value);
  }
  if (type == QLatin1String("i4")) {
    if (auto number = IntegerValue<std::int32_t>(value)) return *number;
    return NaturalValue(value);
  }
  if (type == QLatin1String("single")) {
    // The declared type is tried first because NaturalValue would turn a whole number such as 3
    // into an integer and lose the fact that it was a single.
    if (auto number = FloatingValue(value)) return static_cast<float>(*number);
    return NaturalValue(value);
  }
  if (type == QLatin1String("double")) {
    if (auto number = FloatingValue(value)) return *number;
    return NaturalValue(value);
  }
  if (type == QLatin1String("string")) {
    return value.isString() ? Variant(U(value.toString())) : NaturalValue(value);
  }
  entry.Fail("type", QStringLiteral("is \"%1\", which is not a value type").arg(type));
}

// The inverse of FloatingValue. The three words must stay the ones it recognises, or a saved
// infinity or NaN would come back as text.
QJsonValue FloatingJson(double number) {
  if (std::isnan(number)) return QStringLiteral("nan");
  if (std::isinf(number)) return number > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
  return number;
}

// The shortest decimal that reads back as the same single, not the single's double expansion
// (0.1f is written 0.1, not 0.10000000149011612).
double ShortestSingle(float number) {
  // Infinities and NaN pass through untouched, leaving FloatingJson to spell them.
  if (!std::isfinite(number)) return number;
  char text[32];
  // Without a precision, to_chars gives the shortest text that identifies the float, which fits
  // easily in 32 characters. Parsing that text as a double gives the number to write, and casting
  // it to float on loading restores the same single.
  const auto end = std::to_chars(text, text + sizeof text, number).ptr;
  double shortest = number;
  std::from_chars(text, end, shortest);
  return shortest;
}

// Picks the type name from the alternative the variant holds. These names must match the ones
// TypedValue compares against; an alternative without a branch keeps the name "empty".
QJsonObject EntryJson(const StoredPropertyBag::Entry& entry) {
  QJsonObject json;
  json[QLatin1String("key")] = Q(entry.key);
  std::visit(
      [&](const auto& held) {
        using T = std::decay_t<decltype(held)>;
        const char* type = "empty";
        QJsonValue value;
        if constexpr (std::is_same_v<T, bool>) {
          type = "bool", value = held;
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
          type = "i2", value = held;
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          type = "i4", value = held;
        } else if constexpr (std::is_same_v<T, float>) {
          // The shortest text that reads back as the same single, not its double expansion.
          type = "single", value = FloatingJson(ShortestSingle(held));
        } else if constexpr (std::is_same_v<T, double>) {
          type = "double", value = FloatingJson(held);
        } else if constexpr (std::is_same_v<T, std::u16string>) {
          type = "string", value = Q(held);
        }
        json[QLatin1String("type")] = QLatin1String(type);
        // A default QJsonValue is null, so an empty variant is written with its type and no
        // "value" key.
        if (!value.isNull()) json[QLatin1String("value")] = value;
      },
      entry.value);
  return json;
}

// Only the name is required; an absent position or size becomes 0 and an absent progid becomes
// empty. The left and top may be negative, the width and height may not.
ControlDesign ReadControl(const Fields& fields) {
  ControlDesign control;
  control.name = U(fields.RequiredText("name"));
  if (control.name.empty()) fields.Fail("name", "must not be empty");
  control.progid = U(fields.Text("progid", {}));
  control.left = static_cast<float>(fields.Number("left", 0, -kMaxTwips, kMaxTwips));
  control.top = static_cast<float>(fields.Number("top", 0, -kMaxTwips, kMaxTwips));
  control.width = static_cast<float>(fields.Number("width", 0, 0, kMaxTwips));
  control.height = static_cast<float>(fields.Number("height", 0, 0, kMaxTwips));
  const QJsonArray properties = fields.Array("properties");
  for (qsizetype i = 0; i < properties.size(); ++i) {
    // Extends the control's place with a count from 1, so the third property of the second control
    // is reported as "control 2, property 3".
    const QString where = QStringLiteral("%1, property %2").arg(fields.where()).arg(i + 1);
    if (!properties[i].isObject()) throw BadForm(where + QStringLiteral(" is not an object"));
    const Fields entry(properties[i].toObject(), where);
    const QString key = entry.RequiredText("key");
    if (key.isEmpty()) entry.Fail("key", "must not be empty");
    control.properties.Set(U(key), TypedValue(entry));
  }
  return control;
}

// Returns a complete design or throws BadForm, so no partly read form reaches a caller. The checks
// go from the outside in: JSON syntax, top-level object, format marker, version, then the fields.
FormDesign ReadForm(const QByteArray& text) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError) {
    throw BadForm(
        QStringLiteral("%1 (%2)").arg(error.errorString(), LineAndColumn(text, error.offset)));
  }
  if (!document.isObject()) throw BadForm(QStringLiteral("the document is not a JSON object"));
  const Fields top(document.object(), QStringLiteral("the form"));
  if (top.object().value(QLatin1String("format")).toString() != QLatin1String(kFormat)) {
    throw BadForm(QStringLiteral("\"format\" is not \"%1\"").arg(QLatin1String(kFormat)));
  }
  // An absent version counts as 1. Whatever lies above kVersion is refused, a fraction such as 1.5
  // included.
  const double version = top.Number("version", kVersion, 1, 1e9);
  if (version > kVersion) {
    throw BadForm(QStringLiteral("version %1 is newer than this program reads (%2)")
                      .arg(version)
                      .arg(kVersion));
  }

  FormDesign form;
  form.name = U(top.Text("name", Q(form.name)));
  // Must come after the name is set, because an absent caption falls back to it: a form named
  // "Main" without a caption is captioned "Main".
  form.caption = U(top.Text("caption", Q(form.name)));
  form.client_width =
      static_cast<float>(top.Number("clientWidth", form.client_width, 0, kMaxTwips));
  form.client_height =
      static_cast<float>(top.Number("clientHeight", form.client_height, 0, kMaxTwips));
  const QJsonArray controls = top.Array("controls");
  for (qsizetype i = 0; i < controls.size(); ++i) {
    const QString where = QStringLiteral("control %1").arg(i + 1);
    if (!controls[i].isObject()) throw BadForm(where + QStringLiteral(" is not an object"));
    form.controls.push_back(ReadControl(Fields(controls[i].toObject(), where)));
  }
  const QJsonArray timers = top.Array("timers");
  for (qsizetype i = 0; i < timers.size(); ++i) {
    const QString where = QStringLiteral("timer %1").arg(i + 1);
    if (!timers[i].isObject()) throw BadForm(where + QStringLiteral(" is not an object"));
    const Fields fields(timers[i].toObject(), where);
    TimerDesign timer;
    timer.name = U(fields.RequiredText("name"));
    // Range and wholeness are both checked while the number is still a double, so the cast below
    // loses nothing: 250 passes, 250.5 and 65536 are refused. An absent interval becomes 0.
    const double interval = fields.Number("interval", 0, 0, 65535);
    if (interval != std::trunc(interval)) fields.Fail("interval", "must be whole milliseconds");
    timer.interval = static_cast<std::int32_t>(interval);
    timer.enabled = fields.Boolean("enabled", true);
    form.timers.push_back(std::move(timer));
  }
  return form;
}

// Turns the internal BadForm into the PlatformError callers see. Being [[noreturn]], it lets the
// catch blocks of both readers end without a return.
[[noreturn]] void Raise(const QString& source, const BadForm& bad) {
  throw PlatformError(
      ErrorNumber::kInvalidFileFormat,
      QStringLiteral("Invalid form file '%1': %2").arg(source, bad.reason()).toStdString());
}

}  // namespace

// An inch is 1440 twips or 2540 himetric units. The product is computed in double, and lround
// rounds to the nearest unit, halves away from zero: 15 twips is 26.458 and gives 26.
std::int32_t TwipsToHimetric(float twips) {
  return static_cast<std::int32_t>(std::lround(double(twips) * 2540.0 / 1440.0));
}

// The source only names the text in error messages; no file is opened.
FormDesign ParseFormText(std::string_view text, const std::string& source) {
  try {
    return ReadForm(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  } catch (const BadForm& bad) {
    Raise(QString::fromStdString(source), bad);
  }
}

// Each obstacle has its own error: a missing path is file not found, a folder or an oversized file
// is an invalid format, and a failed open is permission denied. The size is tested before opening,
// so an oversized file is turned away without being read.
FormDesign ReadFormFile(const std::string& path) {
  const QString file = QString::fromStdString(path);
  const QFileInfo info(file);
  if (!info.exists()) {
    throw PlatformError(ErrorNumber::kFileNotFound,
                        QStringLiteral("File not found: '%1'").arg(file).toStdString());
  }
  if (info.isDir()) Raise(file, BadForm(QStringLiteral("it is a folder")));
  if (info.size() > kMaxFormBytes) Raise(file, BadForm(QStringLiteral("the file is too large")));
  QFile input(file);
  if (!input.open(QIODevice::ReadOnly)) {
    throw PlatformError(
        ErrorNumber::kPermissionDenied,
        QStringLiteral("Cannot read '%1': %2").arg(file, input.errorString()).toStdString());
  }
  const QByteArray text = input.read(kMaxFormBytes + 1);
  try {
    return ReadForm(text);
  } catch (const BadForm& bad) {
    Raise(file, bad);
  }
}

// Writes the keys that ReadForm and ReadControl look up, so a key renamed here must be renamed
// there too.
std::string FormText(const FormDesign& form) {
  QJsonObject top;
  top[QLatin1String("format")] = QLatin1String(kFormat);
  top[QLatin1String("version")] = kVersion;
  top[QLatin1String("name")] = Q(form.name);
  top[QLatin1String("caption")] = Q(form.caption);
  top[QLatin1String("clientWidth")] = form.client_width;
  top[QLatin1String("clientHeight")] = form.client_height;
  QJsonArray controls;
  for (const ControlDesign& control : form.controls) {
    QJsonObject json;
    json[QLatin1String("name")] = Q(control.name);
    // An empty progid is left out and reads back as empty through the fallback in ReadControl.
    if (!control.progid.empty()) json[QLatin1String("progid")] = Q(control.progid);
    json[QLatin1String("left")] = control.left;
    json[QLatin1String("top")] = control.top;
    json[QLatin1String("width")] = control.width;
    json[QLatin1String("height")] = control.height;
    // A list keeps the entries in the bag's order, whereas a QJsonObject would sort them by key.
    QJsonArray properties;
    for (const auto& entry : control.properties.entries()) properties.append(EntryJson(entry));
    json[QLatin1String("properties")] = properties;
    controls.append(json);
  }
  top[QLatin1String("controls")] = controls;
  QJsonArray timers;
  for (const TimerDesign& timer : form.timers) {
    QJsonObject json;
    json[QLatin1String("name")] = Q(timer.name);
    json[QLatin1String("interval")] = timer.interval;
    json[QLatin1String("enabled")] = timer.enabled;
    timers.append(json);
  }
  top[QLatin1String("timers")] = timers;
  return QJsonDocument(top).toJson(QJsonDocument::Indented).toStdString();
}

// QSaveFile writes to a temporary file and replaces the target only in commit(). The chain of
// tests stops at the first failure and the temporary is then discarded, so a file already at path
// survives a failed write.
void WriteFormFile(const FormDesign& form, const std::string& path) {
  const QString file = QString::fromStdString(path);
  const std::string text = FormText(form);
  QSaveFile output(file);
  if (!output.open(QIODevice::WriteOnly) ||
      output.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !output.commit()) {
    throw PlatformError(
        ErrorNumber::kPermissionDenied,
        QStringLiteral("Cannot write '%1': %2").arg(file, output.errorString()).toStdString());
  }
}

// Gathers the placed control's geometry and whatever its write handler puts into the bag into a
// design that stands on its own.
ControlDesign SaveControl(PlacedControl& placed, std::u16string_view progid) {
  ControlDesign design;
  design.name = placed.name();
  design.progid = std::u16string(progid);
  design.left = placed.Left();
  design.top = placed.Top();
  design.width = placed.Width();
  design.height = placed.Height();
  // The platform's own entries come first; the control never reads or writes them.
  design.properties.Set(u"_extentx", TwipsToHimetric(design.width));
  design.properties.Set(u"_extenty", TwipsToHimetric(design.height));
  placed.control().UserControl_WriteProperties(design.properties);
  // Reached only when the write handler has returned normally; if it throws, this call is skipped.
  placed.ClearChanged();
  return design;
}

// Applies the stored properties only; the name, position and size in the design are not used here.
void RestoreControl(PlacedControl& placed, const ControlDesign& design) {
  // The control reads from a copy, so a handler that writes cannot change the design.
  StoredPropertyBag bag = design.properties;
  placed.control().UserControl_ReadProperties(bag);
}

// Every control is saved into the form before the file is touched, so a handler that throws leaves
// the file on disk alone. Only the controls are filled in; the other settings are written with
// FormDesign's defaults.
void SaveControls(Container& container, const std::string& path) {
  FormDesign form;
  for (const auto& placed : container.controls()) form.controls.push_back(SaveControl(*placed));
  WriteFormFile(form, path);
}

// Matches designs to controls that are already placed, by name and ignoring case, and creates
// none. A design without a match is skipped, and a control no design names is left as it is.
void LoadControls(Container& container, const std::string& path) {
  const FormDesign form = ReadFormFile(path);
  // The pairs are collected first so that the check below can throw before any control has
  // changed. The design pointers stay valid because form is const and lives to the end of the
  // function.
  std::vector<std::pair<PlacedControl*, const ControlDesign*>> found;
  for (const ControlDesign& design : form.controls) {
    if (PlacedControl* placed = container.Find(design.name)) found.emplace_back(placed, &design);
  }
  // A single match is enough to go on. An empty container is not an error, and testing for it here
  // also keeps controls()[0] in the message within bounds.
  if (found.empty() && !container.controls().empty()) {
    throw PlatformError(ErrorNumber::kInvalidFileFormat,
                        QStringLiteral("The form file '%1' holds no control named %2")
                            .arg(QString::fromStdString(path), Q(container.controls()[0]->name()))
                            .toStdString());
  }
  // Runs in file order, so if two designs match the same control, the later one is applied last.
  for (const auto& [placed, design] : found) RestoreControl(*placed, *design);
}

}  // namespace host
