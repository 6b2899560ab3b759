/*
 * Turns the resources of a control library into a plain text report: one line for each resource,
 * then an outline of the type library if there is one. DescribeLibrary reads the whole resource
 * map, adds detail to the keys it recognises and hands the type library's JSON to
 * PrintTypeLibrary, which appends to the same list of lines. A bad interface record, image or type
 * library is reported in the text and the report goes on, while a library that cannot be read at
 * all raises PlatformError from ReadModuleResources.
 */
#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>

#include "host/library_resources.h"
#include "host/registry.h"
#include "resources/resource_format.h"

namespace host {

namespace {

// The leading space is part of the result, so callers put the marker straight after the previous
// word and a missing or empty array leaves no gap. An array of hidden and dual gives " [hidden,
// dual]".
QString Flags(const QJsonValue& flags) {
  QStringList names;
  for (const QJsonValue& flag : flags.toArray()) names.append(flag.toString());
  return names.isEmpty() ? QString()
                         : QStringLiteral(" [%1]").arg(names.join(QStringLiteral(", ")));
}

// Brings its own two-space gap and quotes, so an absent help string adds nothing to the line.
QString Help(const QJsonObject& object) {
  const QString help = object.value(QLatin1String("helpstring")).toString();
  return help.isEmpty() ? QString() : QStringLiteral("  \"%1\"").arg(help);
}

// Identifiers below 0x10000, negative ones included, print in decimal and the rest as eight hex
// digits: 65535 stays 65535, 65536 becomes 0x00010000. Narrowing to 32 bits comes first, so an
// identifier stored unsigned as 4294966746 prints as -550. A missing or non-numeric value reads as
// 0.
QString DispatchId(const QJsonValue& value) {
  const auto id = static_cast<qint32>(value.toInteger());
  return id < 0x10000
             ? QString::number(id)
             : QStringLiteral("0x%1").arg(static_cast<quint32>(id), 8, 16, QLatin1Char('0'));
}

// "length 16, {GUID}" for a 20-byte interface record.
QString InterfaceRecordText(const std::string& bytes) {
  const auto record = ReadInterfaceRecord(bytes);
  if (!record) return QStringLiteral("not a 20-byte record");
  return QStringLiteral("length %1, %2")
      .arg(record->length)
      .arg(record->id.toString(QUuid::WithBraces).toUpper());
}

void PrintTypeLibrary(const QByteArray& bytes, QStringList& out) {
  QJsonParseError error{};
  // A failed parse yields a document whose object is empty, so the object can be taken before the
  // error is looked at.
  const QJsonObject root = QJsonDocument::fromJson(bytes, &error).object();
  if (error.error != QJsonParseError::NoError) {
    out << QStringLiteral("type library: unreadable (%1)").arg(error.errorString());
    return;
  }
  const QJsonObject library = root.value(QLatin1String("library")).toObject();
  // The number needs an arg call of its own to be written in base 16: a locale of 1033 reads
  // 0x409. The help text follows without a space in the pattern because Help supplies the gap.
  out << QStringLiteral("type library %1 %2 %3, locale 0x%4%5")
             .arg(library.value(QLatin1String("name")).toString(),
                  library.value(QLatin1String("version")).toString(),
                  library.value(QLatin1String("uuid")).toString())
             .arg(library.value(QLatin1String("lcid")).toInt(), 0, 16)
             .arg(Help(library));
  // The kind is printed but not used to choose a branch. Each loop below looks for its own array,
  // and an absent one reads as empty, so an interface yields only properties, a dispinterface only
  // events, an enum only values and a coclass only interfaces.
  for (const QJsonValue& value : root.value(QLatin1String("types")).toArray()) {
    const QJsonObject type = value.toObject();
    const QString kind = type.value(QLatin1String("kind")).toString();
    QString head = QStringLiteral("  %1 %2 %3%4")
                       .arg(kind, type.value(QLatin1String("name")).toString(),
                            type.value(QLatin1String("uuid")).toString(),
                            Flags(type.value(QLatin1String("flags"))));
    // Tested with contains because the separator must not appear for types without a base; an
    // interface ends in " : IDispatch".
    if (type.contains(QLatin1String("base"))) {
      head += QStringLiteral(" : ") + type.value(QLatin1String("base")).toString();
    }
    out << head;
    for (const QJsonValue& p : type.value(QLatin1String("properties")).toArray()) {
      const QJsonObject property = p.toObject();
      const QJsonObject let = property.value(QLatin1String("let")).toObject();
      // A property Text with identifier 2, type String, parameter value and no flags or help reads
      // "property Text dispid 2 String, get, let(value)". Flags of the two halves are printed
      // separately since the format stores them separately.
      out << QStringLiteral("    property %1 dispid %2 %3, get%4, let(%5)%6%7")
                 .arg(property.value(QLatin1String("name")).toString(),
                      DispatchId(property.value(QLatin1String("dispid"))),
                      property.value(QLatin1String("type")).toString(),
                      Flags(property.value(QLatin1String("get"))
                                .toObject()
                                .value(QLatin1String("flags"))),
                      let.value(QLatin1String("parameter")).toString(),
                      Flags(let.value(QLatin1String("flags"))), Help(property));
    }
    for (const QJsonValue& e : type.value(QLatin1String("events")).toArray()) {
      const QJsonObject event = e.toObject();
      QStringList parameters;
      for (const QJsonValue& q : event.value(QLatin1String("parameters")).toArray()) {
        const QJsonObject parameter = q.toObject();
        // A single parameter x passed by reference reads "ByRef x As Single"; without the byref
        // member the prefix is left out.
        parameters << QStringLiteral("%1%2 As %3")
                          .arg(parameter.value(QLatin1String("byref")).toBool()
                                   ? QStringLiteral("ByRef ")
                                   : QString(),
                               parameter.value(QLatin1String("name")).toString(),
                               parameter.value(QLatin1String("type")).toString());
      }
      out << QStringLiteral("    event %1 dispid %2 (%3)")
                 .arg(event.value(QLatin1String("name")).toString(),
                      DispatchId(event.value(QLatin1String("dispid"))),
                      parameters.join(QStringLiteral(", ")));
    }
    for (const QJsonValue& v : type.value(QLatin1String("values")).toArray()) {
      // toInt gives 0 for a value that is missing or is not a whole number within the range of
      // int.
      out << QStringLiteral("    %1 = %2")
                 .arg(v.toObject().value(QLatin1String("name")).toString())
                 .arg(v.toObject().value(QLatin1String("value")).toInt());
    }
    for (const QJsonValue& i : type.value(QLatin1String("interfaces")).toArray()) {
      const QJsonObject interface = i.toObject();
      // Both roles can hold at once: the event interface of a class prints as "[default, source]",
      // its main interface as "[default]".
      QStringList roles;
      if (interface.value(QLatin1String("default")).toBool()) roles << QStringLiteral("default");
      if (interface.value(QLatin1String("source")).toBool()) roles << QStringLiteral("source");
      out << QStringLiteral("    [%1] interface %2 %3")
                 .arg(roles.join(QStringLiteral(", ")),
                      interface.value(QLatin1String("name")).toString(),
                      interface.value(QLatin1String("uuid")).toString());
    }
  }
}

}  // namespace

// The result ends in a newline, so a caller can write it out as it is.
std::string DescribeLibrary(const std::string& path) {
  const auto resources = ReadModuleResources(path);
  QStringList out;
  out << QStringLiteral("%1: %2 resources").arg(QString::fromStdString(path)).arg(resources.size());
  // The map is ordered by key, which keeps the report the same from run to run whatever order the
  // bundle lists its files in.
  for (const auto& [key, bytes] : resources) {
    QString line =
        QStringLiteral("  %1 (%2 bytes)").arg(QString::fromStdString(key)).arg(bytes.size());
    // Only the key decides how the bytes are read; a resource with any other key is listed with
    // its size alone.
    if (key.starts_with("_IID_") || key.starts_with("_SRCIID_")) {
      line += QStringLiteral(": ") + InterfaceRecordText(bytes);
    } else if (key.starts_with("BITMAP/")) {
      // The image format is detected from the bytes, and bytes that cannot be decoded give a null
      // image.
      const QImage image = QImage::fromData(QByteArray::fromStdString(bytes));
      line += image.isNull()
                  ? QStringLiteral(": not an image")
                  : QStringLiteral(": %1 x %2 image").arg(image.width()).arg(image.height());
    } else if (key == kVersionResource) {
      // Entries come out sorted by name, as QJsonObject keeps them. Bytes that are not a JSON
      // object leave the list empty, and a value that is not a string prints as empty quotes.
      const QJsonObject version =
          QJsonDocument::fromJson(QByteArray::fromStdString(bytes)).object();
      QStringList entries;
      for (auto it = version.begin(); it != version.end(); ++it) {
        entries << QStringLiteral("%1=\"%2\"").arg(it.key(), it.value().toString());
      }
      line += QStringLiteral(": ") + entries.join(QStringLiteral(", "));
    }
    out << line;
  }
  // The type library has already had its size line in the loop; its content goes after all the
  // resources because it takes many lines.
  const auto typelib = resources.find(kTypeLibraryResource);
  if (typelib == resources.end()) {
    out << QStringLiteral("no type library");
  } else {
    PrintTypeLibrary(QByteArray::fromStdString(typelib->second), out);
  }
  return (out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toStdString();
}

}  // namespace host
