// scrivet-resgen OUTDIR: writes the resources of libscrivet.so from its class description,
// with a Qt resource list (resources.qrc) that rcc packs into the library's resource bundle:
//   TYPELIB/1          the type library, as JSON
//   _IID_SCRIVET/1     20 bytes: 32-bit little-endian 16, then the default interface's identifier
//   _SRCIID_SCRIVET/1  the same for the event interface
//   BITMAP/30000       the 16 x 15 toolbox image, a BMP
//   VERSION/1          the version entry, marking the library as self-registering
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cstdio>

#include "control/module/scrivet_class.h"

namespace {

// The length is passed along, so a U+0000 inside the text does not cut it short; the QString holds
// its own copy.
QString Text(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
QString Text(const host::Guid& guid) {
  return QString::fromStdString(host::GuidText(guid));
}

// Names come out in the order of these tests, whatever the bit values: hidden and dual together
// give ["hidden", "dual"]. Zero gives an empty array, and a bit without a test here is dropped
// silently, so a new flag needs its own line.
QJsonArray TypeFlags(std::uint32_t flags) {
  QJsonArray names;
  if (flags & host::kTypeHidden) names.append("hidden");
  if (flags & host::kTypeDual) names.append("dual");
  if (flags & host::kTypeNonExtensible) names.append("nonextensible");
  if (flags & host::kTypeOleAutomation) names.append("oleautomation");
  if (flags & host::kTypeControl) names.append("control");
  return names;
}

QJsonArray MemberFlags(std::uint32_t flags) {
  QJsonArray names;
  if (flags & host::kMemberNonBrowsable) names.append("nonbrowsable");
  return names;
}

// An enum member is named by its own enumeration, which Types describes under the same kind of
// name; any other type has a fixed name.
QString TypeName(host::MemberType type, std::string_view type_name) {
  return type == host::MemberType::kEnum ? Text(type_name) : Text(host::MemberTypeName(type));
}

// One overload for each kind of value, all returning QJsonValue because std::visit needs a single
// return type. An empty variant becomes JSON null. A float is widened to double, so 0.1f is
// written as 0.10000000149011612.
QJsonValue Json(const host::Variant& value) {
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

QJsonObject Interface(const host::ClassDescription& d) {
  QJsonArray properties;
  // Properties go into an array, which keeps the description's order; the keys inside each
  // QJsonObject are sorted by Qt instead.
  for (const host::MemberDescription& member : d.members) {
    // Reading and writing carry the same member flags; only the let side also names its parameter.
    QJsonObject get{{"flags", MemberFlags(member.flags)}};
    QJsonObject let{{"flags", MemberFlags(member.flags)},
                    {"parameter", Text(member.let_parameter)}};
    QJsonObject property{{"name", Text(member.name)},
                         {"dispid", member.dispid},
                         {"type", TypeName(member.type, member.type_name)},
                         {"default", Json(member.default_value)},
                         {"get", get},
                         {"let", let}};
    // A member without help gets no helpstring key at all, rather than an empty one.
    if (!member.help.empty()) property.insert("helpstring", Text(member.help));
    properties.append(property);
  }
  return {{"kind", "interface"},
          {"name", Text(d.default_interface.name)},
          {"uuid", Text(d.default_interface.id)},
          {"flags", TypeFlags(d.default_interface.flags)},
          {"base", "IDispatch"},
          {"properties", properties}};
}

QJsonObject EventInterface(const host::ClassDescription& d) {
  QJsonArray events;
  for (const host::EventDescription& event : d.events) {
    QJsonArray parameters;
    for (const host::ParameterDescription& parameter : event.parameters) {
      // Each event parameter is marked as passed by reference; the description is not asked.
      parameters.append(QJsonObject{{"name", Text(parameter.name)},
                                    {"type", Text(host::MemberTypeName(parameter.type))},
                                    {"byref", true}});
    }
    events.append(QJsonObject{
        {"name", Text(event.name)}, {"dispid", event.dispid}, {"parameters", parameters}});
  }
  return {{"kind", "dispinterface"},
          {"name", Text(d.source_interface.name)},
          {"uuid", Text(d.source_interface.id)},
          {"flags", TypeFlags(d.source_interface.flags)},
          {"events", events}};
}

// The order is fixed: default interface, event interface, the enums as described, and last the
// coclass that refers to both interfaces by name and identifier.
QJsonArray Types(const host::ClassDescription& d) {
  QJsonArray types{Interface(d), EventInterface(d)};
  for (const host::EnumDescription& enumeration : d.enums) {
    QJsonArray values;
    for (const host::EnumValue& value : enumeration.values) {
      values.append(QJsonObject{{"name", Text(value.name)}, {"value", value.value}});
    }
    types.append(QJsonObject{{"kind", "enum"},
                             {"name", Text(enumeration.name)},
                             {"uuid", Text(enumeration.id)},
                             {"values", values}});
  }
  // Both entries are defaults, one for each direction: the source key tells the interface the
  // control fires from the one it implements.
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
                           {"flags", TypeFlags(d.class_flags)},
                           {"interfaces", interfaces}});
  return types;
}

QByteArray TypeLibrary(const host::ClassDescription& d) {
  // The version is a string, so that 1 and 10 stay "1.10" and do not collapse to the number 1.1.
  // The cast of the locale picks one of QJsonValue's number constructors.
  const QJsonObject library{
      {"name", Text(d.library_name)},
      {"uuid", Text(d.library_id)},
      {"version", QStringLiteral("%1.%2").arg(d.version_major).arg(d.version_minor)},
      {"lcid", static_cast<qint64>(d.locale)},
      {"helpstring", Text(d.library_help)}};
  const QJsonObject root{{"format", "scrivet-typelib"}, {"library", library}, {"types", Types(d)}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// 32-bit little-endian 16, then the identifier's 16 bytes.
QByteArray InterfaceRecord(const host::Guid& id) {
  // The four bytes start as zero, so setting the lowest gives 10 00 00 00 in hexadecimal on a
  // machine of either byte order.
  QByteArray record(4, '\0');
  record[0] = 16;
  const auto bytes = host::GuidBytes(id);
  // The explicit size matters: an identifier may hold zero bytes, at which a plain C string would
  // end.
  record.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  return record;
}

QByteArray Version(const host::ClassDescription& d) {
  const QString version = QStringLiteral("%1.%2.0.0").arg(d.version_major).arg(d.version_minor);
  const QJsonObject entry{{"FileDescription", Text(d.library_help)},
                          {"FileVersion", version},
                          {"InternalName", Text(d.library_name)},
                          {"OriginalFilename", "libscrivet.so"},
                          {"ProductName", Text(d.library_name)},
                          {"ProductVersion", version},
                          {"OLESelfRegister", ""}};
  return QJsonDocument(entry).toJson(QJsonDocument::Indented);
}

// The toolbox image: an upright "A" and beside it an "a" turned a quarter turn, as the control
// turns its text. Quarter turns keep the tiny letters crisp without smoothing.
QImage ToolboxImage() {
  QImage image(16, 15, QImage::Format_RGB32);
  image.fill(QColor(192, 192, 192));
  QPainter painter(&image);
  QFont font(QStringLiteral("Liberation Sans"));
  // Pixels, not points, so the letter size does not depend on the screen's resolution.
  font.setPixelSize(12);
  font.setBold(true);
  font.setStyleStrategy(QFont::NoAntialias);
  painter.setFont(font);
  painter.setPen(QColor(0, 0, 0));
  // The point is the left end of the baseline, not the top corner of the letter.
  painter.drawText(QPointF(0, 11), QStringLiteral("A"));
  painter.setPen(QColor(176, 0, 0));
  // The move must come before the turn. The origin goes to the lower right, then the text runs
  // upwards from it with the letter's top to the left: a local (5, 0) lands on (15, 9). Turned
  // first, the same move would put the origin at (14, -15), off the image.
  painter.translate(15, 14);
  painter.rotate(-90);
  painter.drawText(QPointF(0, 0), QStringLiteral("a"));
  // Painting is ended before the image is handed back, so no painter is still active on it.
  painter.end();
  return image;
}

bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // Opening for writing empties an existing file, so a second run replaces the first one's output.
  // A short count fails just as -1 does.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "scrivet-resgen: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(file.errorString()));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scrivet-resgen OUTDIR\n");
    return 2;
  }
  // Drawing text needs the application object for its fonts, so it must exist before ToolboxImage
  // is called.
  QGuiApplication app(argc, argv);
  const QDir out(QString::fromLocal8Bit(argv[1]));
  // mkpath also succeeds when the folder is already there.
  if (!QDir().mkpath(out.path())) {
    std::fprintf(stderr, "scrivet-resgen: cannot make %s\n", argv[1]);
    return 1;
  }
  const host::ClassDescription& d = scrivet::ScrivetClass();
  const QString bmp = out.filePath(QStringLiteral("toolbox.bmp"));
  // QImage writes this file itself, so it stays out of the table below and its list entry is added
  // by hand after the loop.
  if (!ToolboxImage().save(bmp, "BMP")) {
    std::fprintf(stderr, "scrivet-resgen: cannot write %s\n", qPrintable(bmp));
    return 1;
  }
  // The alias is the resource's name in the library, the file its name in OUTDIR. All the contents
  // are built before the first of them is written.
  const struct {
    const char* alias;
    const char* file;
    QByteArray bytes;
  } files[] = {
      {"TYPELIB/1", "typelib.json", TypeLibrary(d)},
      {"_IID_SCRIVET/1", "iid.bin", InterfaceRecord(d.default_interface.id)},
      {"_SRCIID_SCRIVET/1", "srciid.bin", InterfaceRecord(d.source_interface.id)},
      {"VERSION/1", "version.json", Version(d)},
  };
  QByteArray qrc = "<RCC>\n  <qresource prefix=\"/\">\n";
  for (const auto& f : files) {
    // The first failure ends the run; files already written stay behind.
    if (!Write(out.filePath(QString::fromLatin1(f.file)), f.bytes)) return 1;
    // File names are relative to the list's own folder, so bare names are enough while everything
    // lands in OUTDIR.
    qrc += QStringLiteral("    <file alias=\"%1\">%2</file>\n").arg(f.alias, f.file).toUtf8();
  }
  qrc += "    <file alias=\"BITMAP/30000\">toolbox.bmp</file>\n  </qresource>\n</RCC>\n";
  // Written last, so a run that fails earlier writes no list naming files it did not produce.
  return Write(out.filePath(QStringLiteral("resources.qrc")), qrc) ? 0 : 1;
}
