// scrivet-register [--unregister] LIBRARY: registers or unregisters a control library by calling
// its exports. scrivet-register --describe LIBRARY: prints the library's resources and its type
// library, read from the file without running any of its code.
#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/errors.h"
#include "host/registry.h"

namespace {

constexpr const char* kUsage =
    "usage: scrivet-register LIBRARY\n"
    "       scrivet-register --unregister LIBRARY\n"
    "       scrivet-register --describe LIBRARY\n";

std::string Absolute(const char* path) {
  return QFileInfo(QString::fromLocal8Bit(path)).absoluteFilePath().toStdString();
}

QString Flags(const QJsonValue& flags) {
  QStringList names;
  for (const QJsonValue& flag : flags.toArray()) names.append(flag.toString());
  return names.isEmpty() ? QString()
                         : QStringLiteral(" [%1]").arg(names.join(QStringLiteral(", ")));
}

QString Help(const QJsonObject& object) {
  const QString help = object.value(QLatin1String("helpstring")).toString();
  return help.isEmpty() ? QString() : QStringLiteral("  \"%1\"").arg(help);
}

QString DispatchId(const QJsonValue& value) {
  const auto id = static_cast<qint32>(value.toInteger());
  return id < 0x10000
             ? QString::number(id)
             : QStringLiteral("0x%1").arg(static_cast<quint32>(id), 8, 16, QLatin1Char('0'));
}

// "length 16, {GUID}" for a 20-byte interface record.
QString InterfaceRecord(const std::string& bytes) {
  if (bytes.size() != 20) return QStringLiteral("not a 20-byte record");
  const auto* b = reinterpret_cast<const uchar*>(bytes.data());
  const auto word = [b](int at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<quint32>(b[at + 3]) << 24;
  };
  const QUuid id(word(4), static_cast<ushort>(b[8] | b[9] << 8),
                 static_cast<ushort>(b[10] | b[11] << 8), b[12], b[13], b[14], b[15], b[16], b[17],
                 b[18], b[19]);
  return QStringLiteral("length %1, %2").arg(word(0)).arg(id.toString(QUuid::WithBraces).toUpper());
}

void PrintTypeLibrary(const QByteArray& bytes, QStringList& out) {
  QJsonParseError error{};
  const QJsonObject root = QJsonDocument::fromJson(bytes, &error).object();
  if (error.error != QJsonParseError::NoError) {
    out << QStringLiteral("type library: unreadable (%1)").arg(error.errorString());
    return;
  }
  const QJsonObject library = root.value(QLatin1String("library")).toObject();
  out << QStringLiteral("type library %1 %2 %3, locale 0x%4%5")
             .arg(library.value(QLatin1String("name")).toString(),
                  library.value(QLatin1String("version")).toString(),
                  library.value(QLatin1String("uuid")).toString())
             .arg(library.value(QLatin1String("lcid")).toInt(), 0, 16)
             .arg(Help(library));
  for (const QJsonValue& value : root.value(QLatin1String("types")).toArray()) {
    const QJsonObject type = value.toObject();
    const QString kind = type.value(QLatin1String("kind")).toString();
    QString head = QStringLiteral("  %1 %2 %3%4")
                       .arg(kind, type.value(QLatin1String("name")).toString(),
                            type.value(QLatin1String("uuid")).toString(),
                            Flags(type.value(QLatin1String("flags"))));
    if (type.contains(QLatin1String("base"))) {
      head += QStringLiteral(" : ") + type.value(QLatin1String("base")).toString();
    }
    out << head;
    for (const QJsonValue& p : type.value(QLatin1String("properties")).toArray()) {
      const QJsonObject property = p.toObject();
      const QJsonObject let = property.value(QLatin1String("let")).toObject();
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
      out << QStringLiteral("    %1 = %2")
                 .arg(v.toObject().value(QLatin1String("name")).toString())
                 .arg(v.toObject().value(QLatin1String("value")).toInt());
    }
    for (const QJsonValue& i : type.value(QLatin1String("interfaces")).toArray()) {
      const QJsonObject interface = i.toObject();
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

int Describe(const std::string& path) {
  const auto resources = host::ReadModuleResources(path);
  QStringList out;
  out << QStringLiteral("%1: %2 resources").arg(QString::fromStdString(path)).arg(resources.size());
  for (const auto& [key, bytes] : resources) {
    QString line =
        QStringLiteral("  %1 (%2 bytes)").arg(QString::fromStdString(key)).arg(bytes.size());
    if (key.starts_with("_IID_") || key.starts_with("_SRCIID_")) {
      line += QStringLiteral(": ") + InterfaceRecord(bytes);
    } else if (key.starts_with("BITMAP/")) {
      const QImage image = QImage::fromData(QByteArray::fromStdString(bytes));
      line += image.isNull()
                  ? QStringLiteral(": not an image")
                  : QStringLiteral(": %1 x %2 image").arg(image.width()).arg(image.height());
    } else if (key == "VERSION/1") {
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
  const auto typelib = resources.find("TYPELIB/1");
  if (typelib == resources.end()) {
    out << QStringLiteral("no type library");
  } else {
    PrintTypeLibrary(QByteArray::fromStdString(typelib->second), out);
  }
  std::fputs(qPrintable(out.join(QLatin1Char('\n')) + QLatin1Char('\n')), stdout);
  return 0;
}

int Register(const std::string& path, bool unregister) {
  if (unregister) {
    host::UnregisterLibrary(path);
    std::printf("unregistered %s from %s\n", path.c_str(), host::RegistryPath().c_str());
    return 0;
  }
  host::RegisterLibrary(path);
  const std::string canonical =
      QFileInfo(QString::fromStdString(path)).canonicalFilePath().toStdString();
  for (const host::RegistryEntry& entry : host::ReadRegistry()) {
    if (entry.library == canonical || entry.library == path) {
      std::printf("registered %s %s -> %s in %s\n", entry.progid.c_str(), entry.class_id.c_str(),
                  entry.library.c_str(), host::RegistryPath().c_str());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  enum class Action { kRegister, kUnregister, kDescribe } action = Action::kRegister;
  const char* library = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--unregister") == 0 && action == Action::kRegister) {
      action = Action::kUnregister;
    } else if (std::strcmp(arg, "--describe") == 0 && action == Action::kRegister) {
      action = Action::kDescribe;
    } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg[0] != '-' && library == nullptr) {
      library = arg;
    } else {
      std::fprintf(stderr, "scrivet-register: unexpected argument %s\n%s", arg, kUsage);
      return 2;
    }
  }
  if (library == nullptr) {
    std::fprintf(stderr, "scrivet-register: no library given\n%s", kUsage);
    return 2;
  }
  QCoreApplication app(argc, argv);
  try {
    const std::string path = Absolute(library);
    return action == Action::kDescribe ? Describe(path)
                                       : Register(path, action == Action::kUnregister);
  } catch (const host::PlatformError& error) {
    std::fprintf(stderr, "scrivet-register: %s\n", error.what());
    return 1;
  }
}
