/*
 * Builds the resources a control library carries from the description of its class: a type library
 * and a version entry as JSON, a binary interface record and a toolbox picture as BMP. The four
 * Make functions at the end are independent entry points that share no state and return raw bytes
 * in a std::string. Behind MakeTypeLibrary, Types collects the interface, the event interface, the
 * enumerations and the class itself into one array. PrintTypeLibrary looks up the same JSON names,
 * and a name it does not find reads as empty, not as an error, so a renamed key must change in
 * both places.
 */
#include "host/library_resources.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QString>

#include "common/qt_text.h"
#include "resources/resource_format.h"

namespace host {

namespace {

// The description's texts (UTF-16 names, UTF-8 names, identifiers) as JSON strings.
QString Text(std::u16string_view text) {
  return ToQString(text);
}
// The length is passed on because a string_view need not end in a zero byte. Bytes that are not
// valid UTF-8 become U+FFFD.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
QString Text(const Guid& guid) {
  return QString::fromStdString(GuidText(guid));
}

// Names come out in the order of the tests, not of the bits, and a bit without a test here is
// dropped silently, so a new flag needs a line of its own to reach the type library.
QJsonArray TypeFlagNames(std::uint32_t flags) {
  QJsonArray names;
  if (flags & kTypeHidden) names.append("hidden");
  if (flags & kTypeDual) names.append("dual");
  if (flags & kTypeNonExtensible) names.append("nonextensible");
  if (flags & kTypeOleAutomation) names.append("oleautomation");
  if (flags & kTypeControl) names.append("control");
  return names;
}

QJsonArray MemberFlagNames(std::uint32_t flags) {
  QJsonArray names;
  if (flags & kMemberNonBrowsable) names.append("nonbrowsable");
  return names;
}

// An enumeration is known by its own name, which the member carries in type_name; for the other
// types that argument is ignored and the name follows from the type.
QString TypeName(MemberType type, std::string_view type_name) {
  return type == MemberType::kEnum ? Text(type_name) : Text(MemberTypeName(type));
}

QJsonValue Json(const Variant& value) {
  struct {
    QJsonValue operator()(std::monostate) const { return QJsonValue::Null; }
    QJsonValue operator()(bool b) const { return b; }
    QJsonValue operator()(std::int16_t v) const { return v; }
    QJsonValue operator()(std::int32_t v) const { return v; }
    QJsonValue operator()(float v) const { return v; }
    QJsonValue operator()(double v) const { return v; }
    QJsonValue operator()(const std::u16string& s) const { return Text(s); }
  } json;
  return std::visit(json, value);
}

QJsonObject Interface(const ClassDescription& d) {
  QJsonArray properties;
  for (const MemberDescription& member : d.members) {
    // A member has one set of flags, written on both its get and its let half.
    QJsonObject get{{"flags", MemberFlagNames(member.flags)}};
    QJsonObject let{{"flags", MemberFlagNames(member.flags)},
                    {"parameter", Text(member.let_parameter)}};
    QJsonObject property{{"name", Text(member.name)},
                         {"dispid", member.dispid},
                         {"type", TypeName(member.type, member.type_name)},
                         {"default", Json(member.default_value)},
                         {"get", get},
                         {"let", let}};
    // Left out when there is no help, unlike the default value, which is present as null even when
    // empty.
    if (!member.help.empty()) property.insert("helpstring", Text(member.help));
    properties.append(property);
  }
  return {{"kind", "interface"},
          {"name", Text(d.default_interface.name)},
          {"uuid", Text(d.default_interface.id)},
          {"flags", TypeFlagNames(d.default_interface.flags)},
          {"base", "IDispatch"},
          {"properties", properties}};
}

// Parameters keep their declared order, since they go into an array. Each is marked as passed by
// reference: the description has no choice to make here.
QJsonObject EventInterface(const ClassDescription& d) {
  QJsonArray events;
  for (const EventDescription& event : d.events) {
    QJsonArray parameters;
    for (const ParameterDescription& parameter : event.parameters) {
      parameters.append(QJsonObject{{"name", Text(parameter.name)},
                                    {"type", Text(MemberTypeName(parameter.type))},
                                    {"byref", true}});
    }
    events.append(QJsonObject{
        {"name", Text(event.name)}, {"dispid", event.dispid}, {"parameters", parameters}});
  }
  return {{"kind", "dispinterface"},
          {"name", Text(d.source_interface.name)},
          {"uuid", Text(d.source_interface.id)},
          {"flags", TypeFlagNames(d.source_interface.flags)},
          {"events", events}};
}

// The order is fixed: interface, event interface, enumerations as described, and the class last,
// after the types it refers to.
QJsonArray Types(const ClassDescription& d) {
  QJsonArray types{Interface(d), EventInterface(d)};
  for (const EnumDescription& enumeration : d.enums) {
    QJsonArray values;
    for (const EnumValue& value : enumeration.values) {
      values.append(QJsonObject{{"name", Text(value.name)}, {"value", value.value}});
    }
    types.append(QJsonObject{{"kind", "enum"},
                             {"name", Text(enumeration.name)},
                             {"uuid", Text(enumeration.id)},
                             {"values", values}});
  }
  // The class names its interfaces by name and identifier, repeating what their own entries say.
  // Both are default, one for calls into the control and one for its events; the source member is
  // what tells them apart.
  const QJsonArray interfaces{QJsonObject{{"name", Text(d.default_interface.name)},
                                          {"uuid", Text(d.default_interface.id)},
                                          {"default", true}},
                              QJsonObject{{"name", Text(d.source_interface.name)},
                                          {"uuid", Text(d.source_interface.id)},
                                          {"default", true},
                                          {"source", true}}};
  types.append(QJsonObject{{"kind", "coclass"},
                           {"name", Text(d.class_name)},
                           {"uuid", Text(d.class_id)},
                           {"flags", TypeFlagNames(d.class_flags)},
                           {"interfaces", interfaces}});
  return types;
}

// QJsonObject keeps its keys sorted, so the same description gives the same bytes whatever order
// the members are inserted in.
QByteArray TypeLibrary(const ClassDescription& d) {
  const QJsonObject library{
      {"name", Text(d.library_name)},
      {"uuid", Text(d.library_id)},
      {"version", QStringLiteral("%1.%2").arg(d.version_major).arg(d.version_minor)},
      {"lcid", static_cast<qint64>(d.locale)},
      {"helpstring", Text(d.library_help)}};
  const QJsonObject root{{"format", "scrivet-typelib"}, {"library", library}, {"types", Types(d)}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QByteArray Version(const ClassDescription& d, std::string_view file_name) {
  const QString version = QStringLiteral("%1.%2.0.0").arg(d.version_major).arg(d.version_minor);
  const QJsonObject entry{{"FileDescription", Text(d.library_help)},
                          {"FileVersion", version},
                          {"InternalName", Text(d.library_name)},
                          {"OriginalFilename", Text(file_name)},
                          {"ProductName", Text(d.library_name)},
                          {"ProductVersion", version},
                          {"OLESelfRegister", ""}};
  return QJsonDocument(entry).toJson(QJsonDocument::Indented);
}

// Red is in the lowest byte and blue in the third, the reverse of Qt's packed colours: 0xFF8000
// gives red 0, green 128, blue 255. Bits above the third byte are ignored.
QColor Colour(OleColor color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>(color >> 8 & 0xFF),
                static_cast<int>(color >> 16 & 0xFF));
}

// Draws one text upright and the other turned a quarter to the left, over a grey ground. Qt needs
// a QGuiApplication to exist before text can be drawn, and it substitutes another font where the
// named one is not installed, which changes the pixels.
QImage ToolboxImage(const QString& upright, const QColor& upright_color, const QString& turned,
                    const QColor& turned_color) {
  QImage image(16, 15, QImage::Format_RGB32);
  image.fill(QColor(192, 192, 192));
  QPainter painter(&image);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(12);
  font.setBold(true);
  // Without smoothing the letters keep to the two given colours; at this size blended edge pixels
  // would blur them into the grey.
  font.setStyleStrategy(QFont::NoAntialias);
  painter.setFont(font);
  painter.setPen(upright_color);
  // The point is the left end of the baseline, not the top corner, so the letters stand above row
  // 11.
  painter.drawText(QPointF(0, 11), upright);
  painter.setPen(turned_color);
  // Moving the origin before rotating keeps the offset in image pixels. After both steps a point
  // 10 along the text lands at column 15, row 4, so the text climbs from the lower right corner
  // with the tops of its letters facing left.
  painter.translate(15, 14);
  painter.rotate(-90);
  painter.drawText(QPointF(0, 0), turned);
  painter.end();
  return image;
}

}  // namespace

std::string MakeTypeLibrary(const ClassDescription& description) {
  return TypeLibrary(description).toStdString();
}

// ReadInterfaceRecord is the inverse that the library report uses. The conversion copies by
// length, so zero bytes inside the record survive.
std::string MakeInterfaceRecord(const Guid& id) {
  return MakeInterfaceRecordBytes(id).toStdString();
}

std::string MakeVersionEntry(const ClassDescription& description, std::string_view file_name) {
  return Version(description, file_name).toStdString();
}

std::string MakeToolboxBitmap(std::u16string_view upright, OleColor upright_color,
                              std::u16string_view turned, OleColor turned_color) {
  // The buffer writes straight into this array, which is declared first so that it outlives the
  // buffer.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The format is named because a buffer has no file extension to infer it from. The result is a
  // complete BMP file with its header, which QImage::fromData can recognise again.
  ToolboxImage(Text(upright), Colour(upright_color), Text(turned), Colour(turned_color))
      .save(&buffer, "BMP");
  return bytes.toStdString();
}

}  // namespace host
