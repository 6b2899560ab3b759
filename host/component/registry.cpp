// The registry file: a small JSON document mapping each programmatic identifier to its class
// identifier, library and threading model. It is rewritten atomically, and a damaged file is
// reported and never replaced.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include "component/component_internal.h"
#include "host/errors.h"

namespace host {
namespace {

constexpr QLatin1String kFormatKey("scrivet-registry");
constexpr int kFormatVersion = 1;

[[noreturn]] void Damaged(const QString& path, const std::string& why) {
  throw PlatformError(ErrorNumber::kInvalidProcedureCall,
                      "The registry file " + path.toStdString() + " is damaged: " + why +
                          ". It was left as it is; repair or remove it.");
}

// The document of the registry file: an empty one when the file does not exist.
QJsonObject ReadDocument(const QString& path) {
  QFile file(path);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) {
    throw PlatformError(ErrorNumber::kPermissionDenied,
                        "The registry file " + path.toStdString() +
                            " cannot be read: " + file.errorString().toStdString());
  }
  QJsonParseError parse{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
  if (parse.error != QJsonParseError::NoError) {
    Damaged(path, parse.errorString().toStdString() + " at offset " + std::to_string(parse.offset));
  }
  if (!document.isObject()) Damaged(path, "it holds no JSON object");
  const QJsonObject root = document.object();
  if (root.value(kFormatKey).toInt(-1) != kFormatVersion) {
    Damaged(path, "it is not a registry of format version 1");
  }
  if (root.contains(QLatin1String("classes")) && !root.value(QLatin1String("classes")).isObject()) {
    Damaged(path, "\"classes\" is not an object");
  }
  return root;
}

RegistryEntry EntryOf(const QString& path, const QString& progid, const QJsonValue& value) {
  if (!value.isObject()) Damaged(path, "the entry " + progid.toStdString() + " is not an object");
  const QJsonObject object = value.toObject();
  RegistryEntry entry;
  entry.progid = progid.toStdString();
  for (auto [key, field] :
       {std::pair{"clsid", &entry.class_id}, std::pair{"library", &entry.library},
        std::pair{"threading", &entry.threading}}) {
    const QJsonValue text = object.value(QLatin1String(key));
    if (!text.isString()) {
      Damaged(path, "the entry " + progid.toStdString() + " has no text \"" + key + "\"");
    }
    *field = text.toString().toStdString();
  }
  return entry;
}

// The document with every entry checked, for changing it: a file that cannot be read in full is
// never rewritten.
QJsonObject ReadCheckedDocument(const QString& path) {
  QJsonObject root = ReadDocument(path);
  const QJsonObject classes = root.value(QLatin1String("classes")).toObject();
  for (auto it = classes.begin(); it != classes.end(); ++it) EntryOf(path, it.key(), it.value());
  return root;
}

void WriteDocument(const QString& path, const QJsonObject& root) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
    throw PlatformError(ErrorNumber::kPermissionDenied,
                        "The registry file " + path.toStdString() +
                            " cannot be written: " + file.errorString().toStdString());
  }
}

QJsonObject NewDocument() {
  QJsonObject root;
  root.insert(kFormatKey, kFormatVersion);
  return root;
}

}  // namespace

std::string RegistryPath() {
  const QByteArray configured = qgetenv("SCRIVET_REGISTRY");
  if (!configured.isEmpty()) return QString::fromLocal8Bit(configured).toStdString();
  QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.config";
  return (base + "/scrivet/registry.json").toStdString();
}

std::vector<RegistryEntry> ReadRegistry() {
  const QString path = QString::fromStdString(RegistryPath());
  const QJsonObject classes = ReadDocument(path).value(QLatin1String("classes")).toObject();
  std::vector<RegistryEntry> entries;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    entries.push_back(EntryOf(path, it.key(), it.value()));
  }
  return entries;
}

std::optional<RegistryEntry> FindRegistryEntry(const std::string& progid) {
  const QString wanted = QString::fromStdString(progid);
  for (RegistryEntry& entry : ReadRegistry()) {
    if (QString::fromStdString(entry.progid).compare(wanted, Qt::CaseInsensitive) == 0) {
      return std::move(entry);
    }
  }
  return std::nullopt;
}

namespace component {

void WriteRegistryEntry(const RegistryEntry& entry) {
  const QString path = QString::fromStdString(RegistryPath());
  QJsonObject root = ReadCheckedDocument(path);
  if (root.isEmpty()) root = NewDocument();
  QJsonObject classes = root.value(QLatin1String("classes")).toObject();
  // One entry per identifier, whatever the case it was registered with before.
  for (const QString& key : classes.keys()) {
    if (key.compare(QString::fromStdString(entry.progid), Qt::CaseInsensitive) == 0) {
      classes.remove(key);
    }
  }
  QJsonObject value;
  value.insert(QLatin1String("clsid"), QString::fromStdString(entry.class_id));
  value.insert(QLatin1String("library"), QString::fromStdString(entry.library));
  value.insert(QLatin1String("threading"), QString::fromStdString(entry.threading));
  classes.insert(QString::fromStdString(entry.progid), value);
  root.insert(QLatin1String("classes"), classes);
  WriteDocument(path, root);
}

void RemoveRegistryEntries(const std::string& progid, const std::string& class_id) {
  const QString path = QString::fromStdString(RegistryPath());
  QJsonObject root = ReadCheckedDocument(path);
  if (root.isEmpty()) return;
  QJsonObject classes = root.value(QLatin1String("classes")).toObject();
  bool removed = false;
  for (const QString& key : classes.keys()) {
    const QString id = classes.value(key).toObject().value(QLatin1String("clsid")).toString();
    if (key.compare(QString::fromStdString(progid), Qt::CaseInsensitive) == 0 ||
        id.compare(QString::fromStdString(class_id), Qt::CaseInsensitive) == 0) {
      classes.remove(key);
      removed = true;
    }
  }
  if (!removed) return;
  root.insert(QLatin1String("classes"), classes);
  WriteDocument(path, root);
}

}  // namespace component

namespace {

// A self-registering library says so in its version entry, which is read from the file before
// any of its code runs.
void CheckSelfRegistering(const std::string& path) {
  const auto resources = ReadModuleResources(path);
  const auto version = resources.find("VERSION/1");
  const bool marked = version != resources.end() &&
                      QJsonDocument::fromJson(QByteArray::fromStdString(version->second))
                          .object()
                          .contains(QLatin1String("OLESelfRegister"));
  if (!marked) {
    throw PlatformError(ErrorNumber::kCannotCreateObject,
                        path +
                            " does not mark itself as self-registering (its version entry has "
                            "no OLESelfRegister)");
  }
}

void CallRegistration(const std::string& path, bool unregister) {
  CheckSelfRegistering(path);
  auto module = component::LoadedModule::Load(path);
  const HResult result = unregister ? module->unregister_server() : module->register_server();
  if (result != kSOk) {
    throw PlatformError(ErrorNumber::kCannotCreateObject,
                        std::string(unregister ? "DllUnregisterServer" : "DllRegisterServer") +
                            " of " + path + " failed: " + LastModuleError());
  }
}

}  // namespace

void RegisterLibrary(const std::string& path) {
  CallRegistration(path, false);
}
void UnregisterLibrary(const std::string& path) {
  CallRegistration(path, true);
}

}  // namespace host
