// The registry files: small JSON documents mapping each programmatic identifier to its class
// identifier, library and threading model, the user's above the system's. A writer holds a lock
// for its whole read-change-write and replaces the file by renaming a new one into place, so
// readers (who take no lock) see the old file or the new one, whole. A damaged file is reported
// and never replaced.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "common/small_file.h"
#include "component/component_internal.h"
#include "host/errors.h"
#include "host/library_resources.h"

namespace host {
namespace {

constexpr QLatin1String kFormatKey("scrivet-registry");
constexpr int kFormatVersion = 1;
// A registry holds a few entries; a file far larger than that is not one. Readers refuse a
// larger file, so no writer makes one.
constexpr qint64 kMaxRegistryBytes = 16 * 1024 * 1024;
// What a writer that only removes entries reads: a registry over the readers' limit (made by
// hand, or by an older writer) can always be shrunk back under it.
constexpr qint64 kMaxShrinkableBytes = 256 * 1024 * 1024;
// What a message about a registry too large to read or write says to do about it.
constexpr char kShrinkAdvice[] =
    "; shrink it with scrivet-register --prune (removes the entries whose library is gone) or "
    "scrivet-register --unregister PROGID|{CLSID}|LIBRARY";
// How long a writer waits for another one to finish before it gives up.
constexpr std::chrono::seconds kLockPatience(30);

// The path as messages name it (a name that is no UTF-8 cannot be written or locked anyway).
std::string Named(const std::string& path) {
  return PathText(path).toStdString();
}

std::string DamagedText(const std::string& path, const std::string& why) {
  return "The registry file " + Named(path) + " is damaged: " + why +
         ". It was left as it is; repair or remove it.";
}

[[noreturn]] void Damaged(const std::string& path, const std::string& why) {
  throw PlatformError(ErrorNumber::kInvalidProcedureCall, DamagedText(path, why));
}

// The registry's document, or nothing when the file does not exist.
std::optional<QJsonObject> ReadDocument(const std::string& path,
                                        qint64 max_bytes = kMaxRegistryBytes) {
  const SmallFile read = ReadSmallFile(path, max_bytes);
  if (read.outcome == SmallFile::Outcome::kMissing) return std::nullopt;
  if (read.outcome != SmallFile::Outcome::kRead) {
    throw PlatformError(
        read.outcome == SmallFile::Outcome::kUnreadable ? ErrorNumber::kPermissionDenied
                                                        : ErrorNumber::kInvalidFileFormat,
        "The registry file " + Named(path) + " cannot be read: " + read.error.toStdString() +
            (read.outcome == SmallFile::Outcome::kTooLarge ? kShrinkAdvice : ""));
  }
  const QByteArray& bytes = read.bytes;
  QJsonParseError parse{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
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

// The registry's document as ReadDocument gives it, reused while the file is unchanged: a host
// that makes control after control (a batch) would otherwise read and parse it for each. One stat
// tells: the same file (a writer renames a new one into place, which is another inode), of the
// same size and times. A file changed in the last second or two is read again every time: a change
// made in place within one tick of the file system's clock keeps its times.
std::optional<QJsonObject> ReadDocumentWhileUnchanged(const std::string& path) {
  struct Identity {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    timespec changed;
    bool operator==(const Identity& other) const {
      const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
      };
      return device == other.device && inode == other.inode && size == other.size &&
             same(modified, other.modified) && same(changed, other.changed);
    }
  };
  struct Kept {
    Identity identity;
    QJsonObject root;
  };
  static std::mutex mutex;
  static std::map<std::string, Kept> kept;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return ReadDocument(path);
  const Identity now{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
  {
    const std::lock_guard lock(mutex);
    if (const auto it = kept.find(path); it != kept.end() && it->second.identity == now) {
      return it->second.root;
    }
  }
  // Read after the stat: a file replaced in between is kept under the old identity, which the
  // next stat no longer finds.
  std::optional<QJsonObject> root = ReadDocument(path);
  // The times count whole seconds here: the file's newest one ends a second later.
  const auto newest = std::chrono::system_clock::from_time_t(
      std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec) + 1);
  const bool settled = newest + std::chrono::seconds(1) <= std::chrono::system_clock::now();
  const std::lock_guard lock(mutex);
  if (root && settled) {
    kept[path] = Kept{now, *root};
  } else {
    kept.erase(path);
  }
  return root;
}

QJsonObject Classes(const QJsonObject& root) {
  return root.value(QLatin1String("classes")).toObject();
}

// What is wrong with an entry, or nothing.
std::optional<std::string> EntryFault(const QString& progid, const QJsonValue& value) {
  if (!value.isObject()) return "the entry " + progid.toStdString() + " is not an object";
  const QJsonObject object = value.toObject();
  for (const char* key : {"clsid", "library", "threading"}) {
    if (!object.value(QLatin1String(key)).isString()) {
      return "the entry " + progid.toStdString() + " has no text \"" + key + "\"";
    }
  }
  return std::nullopt;
}

RegistryEntry EntryOf(const std::string& path, const QString& progid, const QJsonValue& value) {
  if (const auto fault = EntryFault(progid, value)) Damaged(path, *fault);
  const QJsonObject object = value.toObject();
  RegistryEntry entry;
  entry.progid = progid.toStdString();
  entry.class_id = object.value(QLatin1String("clsid")).toString().toStdString();
  entry.library = object.value(QLatin1String("library")).toString().toStdString();
  entry.threading = object.value(QLatin1String("threading")).toString().toStdString();
  return entry;
}

bool SameName(const QString& a, const std::string& b) {
  return a.compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// The document with every entry checked, for changing it: a file that cannot be read in full is
// never rewritten.
QJsonObject ReadCheckedDocument(const std::string& path, qint64 max_bytes) {
  std::optional<QJsonObject> root = ReadDocument(path, max_bytes);
  if (!root) {
    QJsonObject fresh;
    fresh.insert(kFormatKey, kFormatVersion);
    return fresh;
  }
  const QJsonObject classes = Classes(*root);
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if (const auto fault = EntryFault(it.key(), it.value())) Damaged(path, *fault);
  }
  return *root;
}

[[noreturn]] void CannotWrite(const std::string& path, const std::string& why) {
  throw PlatformError(ErrorNumber::kPermissionDenied,
                      "The registry file " + Named(path) + " cannot be written: " + why);
}

// The new registry is written here, beside the old one, and renamed over it. Only the holder of
// the lock writes it, so a file found here by the holder is what a writer killed mid-write left.
std::string WritingPath(const std::string& path) {
  return path + ".writing";
}

// Every byte through the descriptor; false with errno set when the system refuses one.
bool WriteAll(int fd, QByteArrayView bytes) {
  while (!bytes.isEmpty()) {
    const ssize_t written = ::write(fd, bytes.data(), static_cast<std::size_t>(bytes.size()));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    bytes = bytes.sliced(written);
  }
  return true;
}

// Replaces the registry with text, whole or not at all: on a full disk the old file stays as it
// was and the half-written new one goes. Called under the lock.
void ReplaceFile(const std::string& named, const QByteArray& text) {
  // A registry that is a symbolic link (a dotfile manager's) stays one: its target is replaced.
  std::error_code unresolved;
  const std::filesystem::path target = std::filesystem::canonical(named, unresolved);
  const std::string path = unresolved ? named : target.string();
  const std::string writing = WritingPath(path);
  if (::unlink(writing.c_str()) != 0 && errno != ENOENT) {
    CannotWrite(path, writing + ": " + std::strerror(errno));
  }
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  const int fd =
      ::open(writing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) CannotWrite(path, writing + ": " + std::strerror(errno));
  // The registry changes seldom and every program reads it: it reaches the disk before it
  // replaces the old one, so that not even a crash of the machine leaves it empty.
  bool done = WriteAll(fd, text) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && done) {
    done = false;
    error = errno;
  }
  if (done && ::rename(writing.c_str(), path.c_str()) == 0) return;
  if (done) error = errno;
  ::unlink(writing.c_str());
  CannotWrite(path, std::string(std::strerror(error)) + "; it was left as it was");
}

// Whether a change may make the file larger than readers accept.
enum class Growth { kMayGrow, kShrinksOnly };

// The document as text: indented for whoever reads it, compact when that alone keeps it within
// what readers accept. A change that would still leave it too large is refused before anything
// is written, unless it only removes entries, which always brings the file closer to the limit.
QByteArray RegistryText(const std::string& path, const QJsonObject& root, Growth growth) {
  QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
  if (text.size() <= kMaxRegistryBytes) return text;
  text = QJsonDocument(root).toJson(QJsonDocument::Compact);
  if (text.size() <= kMaxRegistryBytes || growth == Growth::kShrinksOnly) return text;
  throw PlatformError(
      ErrorNumber::kPermissionDenied,
      "The registry file " + Named(path) + " cannot be written: with this entry it would hold " +
          std::to_string(text.size()) +
          " bytes, more than the 16 MB that programs read. It was left as it was" + kShrinkAdvice);
}

// An exclusive lock on the side file PATH.lock, held while it lives. The registry itself is
// replaced by a rename, so its lock cannot live on it.
class RegistryLock {
 public:
  explicit RegistryLock(const std::string& path) {
    CheckPathIsText(path);
    QDir().mkpath(QFileInfo(PathText(path)).absolutePath());
    const std::string lock_path = path + ".lock";
    fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) CannotWrite(path, lock_path + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd_);
      CannotWrite(path, lock_path + " is not a regular file");
    }
    const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if ((error != EWOULDBLOCK && error != EINTR) || std::chrono::steady_clock::now() > deadline) {
        ::close(fd_);
        CannotWrite(path, error == EWOULDBLOCK
                              ? "another program has held its lock " + lock_path + " for over " +
                                    std::to_string(kLockPatience.count()) + " seconds"
                              : lock_path + ": " + std::strerror(error));
      }
      QThread::msleep(5);
    }
  }
  ~RegistryLock() { ::close(fd_); }  // closing the last descriptor releases the lock
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;

 private:
  int fd_ = -1;
};

// Changes the classes of the registry the current registration writes, under its lock; change
// says whether it changed anything, and only then is the file replaced.
template <typename Change>
void ChangeClasses(Growth growth, Change change) {
  const std::string path = RegistryPath(component::RegistrationScope());
  const RegistryLock lock(path);
  QJsonObject root = ReadCheckedDocument(
      path, growth == Growth::kShrinksOnly ? kMaxShrinkableBytes : kMaxRegistryBytes);
  QJsonObject classes = Classes(root);
  if (!change(classes)) return;
  root.insert(QLatin1String("classes"), classes);
  ReplaceFile(path, RegistryText(path, root, growth));
}

// Removes every entry the test picks, under the lock; the entries removed. The kept ones are
// copied in their order rather than the picked ones taken out one by one, which would move
// every later entry each time: a registry grown past its limit holds a hundred thousand.
template <typename Picks>
std::vector<RegistryEntry> RemoveEntries(Picks picks) {
  std::vector<RegistryEntry> removed;
  ChangeClasses(Growth::kShrinksOnly, [&](QJsonObject& classes) {
    const std::string path = RegistryPath(component::RegistrationScope());
    QJsonObject kept;
    for (auto it = classes.constBegin(); it != classes.constEnd(); ++it) {
      const QJsonObject entry = it.value().toObject();
      if (picks(it.key(), entry)) {
        removed.push_back(EntryOf(path, it.key(), entry));
      } else {
        kept.insert(it.key(), it.value());
      }
    }
    classes.swap(kept);
    return !removed.empty();
  });
  return removed;
}

// Whether nothing is at the path any more; a path that cannot be looked at (a folder without
// the right to search it) may still hold the library.
bool Gone(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

QString Environment(const char* name) {
  return QFile::decodeName(qgetenv(name));
}

std::string RegistryUnder(const QString& folder) {
  return QFile::encodeName(folder + QStringLiteral("/scrivet/registry.json")).toStdString();
}

// The folders of $XDG_CONFIG_DIRS, most important first; only absolute ones count.
QStringList SystemFolders() {
  QStringList folders;
  for (const QString& folder : Environment("XDG_CONFIG_DIRS").split(QLatin1Char(':'))) {
    if (QDir::isAbsolutePath(folder)) folders << folder;
  }
  if (folders.isEmpty()) folders << QStringLiteral("/etc/xdg");
  return folders;
}

// Says on standard error that a damaged entry of another identifier was passed over: the
// lookup still answers, and the file is left for its owner to repair.
void ReportSkipped(const std::string& path, const std::string& fault) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, DamagedText(path, fault).c_str());
}

}  // namespace

std::string RegistryPath(RegistryScope scope) {
  const QByteArray configured = qgetenv("SCRIVET_REGISTRY");
  if (!configured.isEmpty()) return configured.toStdString();
  if (scope == RegistryScope::kSystem) return RegistryUnder(SystemFolders().front());
  QString base = Environment("XDG_CONFIG_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.config";
  return RegistryUnder(base);
}

std::vector<std::string> RegistrySearchPath() {
  if (!qEnvironmentVariableIsEmpty("SCRIVET_REGISTRY")) return {RegistryPath()};
  std::vector<std::string> paths{RegistryPath(RegistryScope::kUser)};
  for (const QString& folder : SystemFolders()) paths.push_back(RegistryUnder(folder));
  return paths;
}

std::vector<RegistryEntry> ReadRegistry(RegistryScope scope) {
  const std::string path = RegistryPath(scope);
  const QJsonObject classes = Classes(ReadDocument(path).value_or(QJsonObject()));
  std::vector<RegistryEntry> entries;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    entries.push_back(EntryOf(path, it.key(), it.value()));
  }
  return entries;
}

std::optional<RegistryEntry> FindRegistryEntry(const std::string& progid) {
  for (const std::string& path : RegistrySearchPath()) {
    if (auto found = component::FindEntryIn(path, progid)) return found;
  }
  return std::nullopt;
}

std::vector<RegistryListing> ListRegistries() {
  std::vector<RegistryListing> listings;
  for (const std::string& path : RegistrySearchPath()) {
    RegistryListing& listing = listings.emplace_back();
    listing.path = path;
    std::optional<QJsonObject> root;
    try {
      root = ReadDocument(path);
    } catch (const PlatformError& error) {
      listing.exists = true;
      listing.error = error.what();
      continue;
    }
    if (!root) continue;
    listing.exists = true;
    const QJsonObject classes = Classes(*root);
    for (auto it = classes.begin(); it != classes.end(); ++it) {
      if (const auto fault = EntryFault(it.key(), it.value())) {
        listing.damaged.push_back({it.key().toStdString(), *fault});
      } else {
        listing.entries.push_back(EntryOf(path, it.key(), it.value()));
      }
    }
  }
  return listings;
}

namespace component {

std::optional<RegistryEntry> FindEntryIn(const std::string& registry, const std::string& progid) {
  const std::optional<QJsonObject> root = ReadDocumentWhileUnchanged(registry);
  if (!root) return std::nullopt;
  const QJsonObject classes = Classes(*root);
  std::optional<RegistryEntry> found;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if (SameName(it.key(), progid)) {
      if (!found) found = EntryOf(registry, it.key(), it.value());
    } else if (const auto fault = EntryFault(it.key(), it.value())) {
      ReportSkipped(registry, *fault);
    }
  }
  return found;
}

namespace {
thread_local RegistryScope g_registration_scope = RegistryScope::kUser;
}  // namespace

RegistryScope RegistrationScope() {
  return g_registration_scope;
}

ScopedRegistrationScope::ScopedRegistrationScope(RegistryScope scope)
    : previous_(g_registration_scope) {
  g_registration_scope = scope;
}
ScopedRegistrationScope::~ScopedRegistrationScope() {
  g_registration_scope = previous_;
}

void WriteRegistryEntry(const RegistryEntry& entry) {
  ChangeClasses(Growth::kMayGrow, [&](QJsonObject& classes) {
    // One entry per identifier, whatever the case it was registered with before.
    for (const QString& key : classes.keys()) {
      if (SameName(key, entry.progid)) classes.remove(key);
    }
    QJsonObject value;
    value.insert(QLatin1String("clsid"), QString::fromStdString(entry.class_id));
    value.insert(QLatin1String("library"), QString::fromStdString(entry.library));
    value.insert(QLatin1String("threading"), QString::fromStdString(entry.threading));
    classes.insert(QString::fromStdString(entry.progid), value);
    return true;
  });
}

bool RemoveRegistryEntries(const std::string& progid, const std::string& class_id) {
  return !RemoveEntries([&](const QString& key, const QJsonObject& entry) {
            return SameName(key, progid) ||
                   SameName(entry.value(QLatin1String("clsid")).toString(), class_id);
          }).empty();
}

}  // namespace component

namespace {

// A self-registering library says so in its version entry, which is read from the file before
// any of its code runs.
void CheckSelfRegistering(const std::string& path) {
  const auto resources = ReadModuleResources(path);
  const auto version = resources.find(kVersionResource);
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

void CallRegistration(const std::string& path, RegistryScope scope, bool unregister) {
  CheckSelfRegistering(path);
  auto module = component::LoadedModule::Load(path);
  const component::ScopedRegistrationScope target(scope);
  const HResult result = unregister ? module->unregister_server() : module->register_server();
  if (result != kSOk) {
    throw PlatformError(ErrorNumber::kCannotCreateObject,
                        std::string(unregister ? "DllUnregisterServer" : "DllRegisterServer") +
                            " of " + path + " failed: " + LastModuleError());
  }
}

}  // namespace

void RegisterLibrary(const std::string& path, RegistryScope scope) {
  CallRegistration(path, scope, false);
}
void UnregisterLibrary(const std::string& path, RegistryScope scope) {
  CallRegistration(path, scope, true);
}

bool UnregisterIdentifier(const std::string& name, RegistryScope scope) {
  const component::ScopedRegistrationScope target(scope);
  return !RemoveEntries([&](const QString& key, const QJsonObject& entry) {
            return SameName(key, name) ||
                   SameName(entry.value(QLatin1String("clsid")).toString(), name) ||
                   entry.value(QLatin1String("library")).toString() == QString::fromStdString(name);
          }).empty();
}

std::vector<RegistryEntry> PruneRegistry(RegistryScope scope) {
  const component::ScopedRegistrationScope target(scope);
  return RemoveEntries([](const QString&, const QJsonObject& entry) {
    return Gone(QFile::encodeName(entry.value(QLatin1String("library")).toString()).toStdString());
  });
}

}  // namespace host
