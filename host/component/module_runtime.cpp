// The runtime behind a control library's four exports: registration of its class, the class
// factory, and the unload bookkeeping that DllCanUnloadNow answers from.
#include <QFileInfo>
#include <QUuid>

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "component/component_internal.h"
#include "host/errors.h"

namespace host {

// Turns a ClassDescription into a registry entry, a class factory and instances that pair a
// control with its dispatch table. ModuleGetClassObject hands out a Factory, which makes
// Instances; both adjust the use counts of their description as they come and go, and
// ModuleCanUnloadNow answers from those counts under the same mutex. The module functions report
// failure as a result code and leave the reason in a string kept per thread, so LastModuleError
// must be called on the thread that failed, before another failure replaces the text.
std::array<std::uint8_t, 16> GuidBytes(const Guid& guid) {
  std::array<std::uint8_t, 16> bytes{};
  // The three integers are stored lowest byte first whatever the machine's byte order, so data1 of
  // 0x12345678 gives 78 56 34 12; data4 is already bytes and keeps its order.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(guid.data1 >> (8 * i));
  for (int i = 0; i < 2; ++i) bytes[4 + i] = static_cast<std::uint8_t>(guid.data2 >> (8 * i));
  for (int i = 0; i < 2; ++i) bytes[6 + i] = static_cast<std::uint8_t>(guid.data3 >> (8 * i));
  for (int i = 0; i < 8; ++i) bytes[8 + i] = guid.data4[i];
  return bytes;
}

// The form written to the registry: braces and upper-case digits. ParseGuid reads it back when a
// control is created.
std::string GuidText(const Guid& guid) {
  const auto& d = guid.data4;
  return QUuid(guid.data1, guid.data2, guid.data3, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7])
      .toString(QUuid::WithBraces)
      .toUpper()
      .toStdString();
}

std::string_view MemberTypeName(MemberType type) {
  switch (type) {
    case MemberType::kString:
      return "String";
    case MemberType::kLong:
      return "Long";
    case MemberType::kInteger:
      return "Integer";
    case MemberType::kSingle:
      return "Single";
    case MemberType::kBoolean:
      return "Boolean";
    case MemberType::kColor:
      return "OLE_COLOR";
    case MemberType::kEnum:
      return "Enum";
  }
  // Reached only by a value outside the enumerators above.
  return "?";
}

namespace {

// What keeps a library's code in use: live instances, live class factories and locks.
struct UseCounts {
  int instances = 0;
  int factories = 0;
  int locks = 0;
};

std::mutex g_counts_mutex;
// Keyed by the address of the description, so each class has its own counts. Callers hold
// g_counts_mutex for as long as they use the map or an entry in it.
std::map<const ClassDescription*, UseCounts>& Counts() {
  static std::map<const ClassDescription*, UseCounts> counts;
  return counts;
}

// The first count for a description creates its entry with all counters at zero.
void Count(const ClassDescription& description, int UseCounts::*counter, int delta) {
  std::lock_guard lock(g_counts_mutex);
  Counts()[&description].*counter += delta;
}

// Set on failure only and not cleared by success, so it means something only right after a failed
// call.
thread_local std::string g_last_error;

HResult Fail(HResult code, std::string text) {
  g_last_error = std::move(text);
  return code;
}

// The control is declared before the dispatcher, which is built on a reference to it; swapping the
// two would bind that reference before the control exists.
class Instance final : public ControlInstance {
 public:
  explicit Instance(const ClassDescription& description)
      : description_(description),
        control_(description.create()),
        dispatch_(*control_, description.members, description.enums) {
    // Counted last: if create raises, the destructor does not run, and no count is left behind to
    // keep the library loaded.
    Count(description_, &UseCounts::instances, +1);
  }
  ~Instance() override {
    // The control goes before the count drops. In the other order DllCanUnloadNow could answer
    // kSOk while the control's destructor, which is library code, is still running.
    control_.reset();
    Count(description_, &UseCounts::instances, -1);
  }
  UserControl& control() override { return *control_; }
  Dispatch& dispatch() override { return dispatch_; }

 private:
  const ClassDescription& description_;
  std::unique_ptr<UserControl> control_;
  component::TableDispatch dispatch_;
};

// Deletes itself in Release, and the private destructor keeps callers from deleting it directly.
// The instances it makes are counted separately, so it may be released while they live on.
class Factory final : public ClassFactory {
 public:
  explicit Factory(const ClassDescription& description) : description_(description) {
    Count(description_, &UseCounts::factories, +1);
  }
  std::unique_ptr<ControlInstance> CreateInstance() override {
    return std::make_unique<Instance>(description_);
  }
  void LockServer(bool lock) override { Count(description_, &UseCounts::locks, lock ? +1 : -1); }
  void Release() override { delete this; }

 private:
  ~Factory() override { Count(description_, &UseCounts::factories, -1); }
  const ClassDescription& description_;
};

// The file the description was loaded from: the library itself.
std::string LibraryPathOf(const ClassDescription& description) {
  // dladdr finds the loaded file whose image contains an address, so the description must be
  // static data of the library; one on the heap or the stack would not lead to it.
  Dl_info info{};
  if (dladdr(&description, &info) == 0 || info.dli_fname == nullptr) return {};
  const QFileInfo file(QString::fromLocal8Bit(info.dli_fname));
  const QString canonical = file.canonicalFilePath();
  // The canonical path is empty when the file cannot be found under that name; the absolute path
  // then stands in.
  return (canonical.isEmpty() ? file.absoluteFilePath() : canonical).toStdString();
}

}  // namespace

HResult ModuleRegisterServer(const ClassDescription& description) {
  try {
    const std::string library = LibraryPathOf(description);
    if (library.empty()) return Fail(kRegistrationFailed, "the library's own file is unknown");
    RegistryEntry entry;
    entry.progid = ToQString(description.progid).toStdString();
    entry.class_id = GuidText(description.class_id);
    entry.library = library;
    // The one threading model that CreateControl accepts.
    entry.threading = "Apartment";
    component::WriteRegistryEntry(entry);
    return kSOk;
  } catch (const std::exception& error) {
    return Fail(kRegistrationFailed, error.what());
  }
}

HResult ModuleUnregisterServer(const ClassDescription& description) {
  try {
    // Whether an entry was there is ignored, so unregistering a class that is not registered
    // succeeds.
    component::RemoveRegistryEntries(ToQString(description.progid).toStdString(),
                                     GuidText(description.class_id));
    return kSOk;
  } catch (const std::exception& error) {
    return Fail(kRegistrationFailed, error.what());
  }
}

HResult ModuleGetClassObject(const ClassDescription& description, const Guid& class_id,
                             const Guid& interface_id, void** object) {
  // Checked before anything is written through it; the result is then cleared, so each later
  // failure leaves the caller a null pointer.
  if (object == nullptr) return Fail(kEPointer, "no place for the class object");
  *object = nullptr;
  if (class_id != description.class_id) {
    return Fail(kClassNotAvailable, "the library does not serve the class " + GuidText(class_id));
  }
  if (interface_id != kIidClassFactory) {
    return Fail(kENoInterface, "the class object has no interface " + GuidText(interface_id));
  }
  // The factory is converted to ClassFactory before it becomes a void pointer, because
  // CreateControl casts it back to exactly that type. The caller owns it and must call Release.
  try {
    *object = static_cast<ClassFactory*>(new Factory(description));
    return kSOk;
  } catch (const std::exception& error) {
    return Fail(kEFail, error.what());
  }
}

HResult ModuleCanUnloadNow(const ClassDescription& description) {
  std::lock_guard lock(g_counts_mutex);
  const auto found = Counts().find(&description);
  // A description that was never counted has had no factory or instance, so nothing holds the
  // library.
  if (found == Counts().end()) return kSOk;
  const UseCounts& counts = found->second;
  // Unlocking more often than locking takes the lock count below zero, which counts as unlocked.
  return counts.instances == 0 && counts.factories == 0 && counts.locks <= 0 ? kSOk : kSFalse;
}

std::string LastModuleError() {
  return g_last_error;
}

}  // namespace host
