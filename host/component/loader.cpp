// Creating a control by its programmatic identifier: the registry names the library and the
// class, the library's class factory makes the instance, and the instance keeps the library
// loaded while it lives.
#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "common/library_file.h"
#include "component/component_internal.h"
#include "host/errors.h"

namespace host {
namespace component {
namespace {

std::mutex g_modules_mutex;
std::map<std::string, std::weak_ptr<LoadedModule>>& Modules() {
  static std::map<std::string, std::weak_ptr<LoadedModule>> modules;
  return modules;
}

// The same libraries by the file they were loaded from, its device and inode: one stat finds a
// loaded library again, where its canonical path costs a readlink for every folder on the way.
// A mapped file keeps its inode while it is loaded, so no other file can take it meanwhile.
using FileIdentity = std::pair<dev_t, ino_t>;
std::map<FileIdentity, std::weak_ptr<LoadedModule>>& ModulesByFile() {
  static std::map<FileIdentity, std::weak_ptr<LoadedModule>> modules;
  return modules;
}

// The identity of the file at path, or nothing for a name the platform cannot name (which is
// never loaded) or a path with nothing there.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  if (NameFault(path) || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

[[noreturn]] void CannotLoad(const std::string& path, const std::string& why) {
  throw PlatformError(
      ErrorNumber::kCannotCreateObject,
      "Cannot load the control library " + PathText(path).toStdString() + ": " + why);
}

}  // namespace

std::shared_ptr<LoadedModule> LoadedModule::Load(const std::string& path) {
  const std::optional<FileIdentity> file = IdentityOf(path);
  std::lock_guard lock(g_modules_mutex);
  // A library already mapped was checked when it was loaded, and dlopen would not map it again:
  // a host that makes control after control (a batch) need not read the file each time.
  if (file) {
    if (auto loaded = ModulesByFile()[*file].lock()) return loaded;
  }
  const std::string key = QFileInfo(PathText(path)).canonicalFilePath().toStdString();
  if (!key.empty()) {
    if (auto loaded = Modules()[key].lock()) {
      if (file) ModulesByFile()[*file] = loaded;
      return loaded;
    }
  }
  if (const auto fault = LibraryFault(path)) CannotLoad(path, fault->toStdString());

  dlerror();
  void* handle = dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    CannotLoad(path, std::string("it is not a library (") + (why ? why : "unknown reason") + ")");
  }
  std::shared_ptr<LoadedModule> module(new LoadedModule(key, handle));
  auto resolve = [&](const char* name) {
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
      CannotLoad(path, std::string("it does not export ") + name + ", so it is no control library");
    }
    return symbol;
  };
  // The exports are functions; their addresses come back from dlsym as data pointers.
  module->register_server = reinterpret_cast<DllRegisterServerFn>(resolve("DllRegisterServer"));
  module->unregister_server =
      reinterpret_cast<DllUnregisterServerFn>(resolve("DllUnregisterServer"));
  module->get_class_object = reinterpret_cast<DllGetClassObjectFn>(resolve("DllGetClassObject"));
  module->can_unload_now = reinterpret_cast<DllCanUnloadNowFn>(resolve("DllCanUnloadNow"));
  Modules()[key] = module;
  if (file) ModulesByFile()[*file] = module;
  return module;
}

LoadedModule::~LoadedModule() {
  // A library whose exports were never all found cannot be asked and is simply let go.
  const bool idle = can_unload_now == nullptr || can_unload_now() == kSOk;
  if (idle) dlclose(handle_);
}

namespace {

// An instance made by a library's factory, holding the library for as long as it lives.
class LoadedInstance final : public ControlInstance {
 public:
  LoadedInstance(std::unique_ptr<ControlInstance> inner, std::shared_ptr<LoadedModule> module)
      : module_(std::move(module)), inner_(std::move(inner)) {}
  ~LoadedInstance() override { inner_.reset(); }
  UserControl& control() override { return inner_->control(); }
  Dispatch& dispatch() override { return inner_->dispatch(); }

 private:
  // Declared first so that it goes last: the instance's code lives in the library.
  std::shared_ptr<LoadedModule> module_;
  std::unique_ptr<ControlInstance> inner_;
};

}  // namespace
}  // namespace component

namespace component {
namespace {

// Every apartment of this platform is its user-interface thread: the surfaces, font objects
// and their caches serve that one thread, so a control made elsewhere would race with it.
void CheckUserInterfaceThread(const std::string& name) {
  if (const QCoreApplication* application = QCoreApplication::instance();
      application != nullptr && QThread::currentThread() != application->thread()) {
    throw PlatformError(ErrorNumber::kWrongThread,
                        "ActiveX component can't create object: " + name +
                            " is created only on the user-interface thread of this platform");
  }
}

[[noreturn]] void NotRegistered(const std::string& name) {
  std::string registries;
  const std::vector<std::string> paths = RegistrySearchPath();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    registries += (i == 0 ? "" : i + 1 == paths.size() ? " or " : ", ") + paths[i];
  }
  throw PlatformError(
      ErrorNumber::kCannotCreateObject,
      "ActiveX component can't create object: " + name + " is not registered in " + registries);
}

// An entry that could not serve its class, passed over for a later registry's.
struct PassedOver {
  std::string registry;
  std::string why;
};

// Says on standard error, once a process for each entry, that an entry was passed over and
// which one served instead: a batch that makes control after control says it once.
void ReportPassedOver(const std::string& name, const std::vector<PassedOver>& passed,
                      const std::string& registry, const RegistryEntry& used) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  const std::lock_guard lock(mutex);
  for (const PassedOver& entry : passed) {
    if (!reported.insert(entry.registry + '\n' + name).second) continue;
    // The user's own entry is the user's to take out; another registry's is shown by --list.
    const std::string remedy =
        entry.registry == RegistryPath(RegistryScope::kUser)
            ? "scrivet-register --unregister " + name + " takes it out of your registry"
            : "scrivet-register --list shows every registry";
    std::fprintf(stderr,
                 "%s: passed over the entry of %s in %s: %s; using the one in %s (%s). %s.\n",
                 program_invocation_short_name, name.c_str(), entry.registry.c_str(),
                 entry.why.c_str(), registry.c_str(), used.library.c_str(), remedy.c_str());
  }
}

}  // namespace

ServedClass ServeClass(const RegistryEntry& entry) {
  const auto class_id = ParseGuid(QString::fromStdString(entry.class_id));
  if (!class_id) {
    throw PlatformError(ErrorNumber::kCannotCreateObject, "The registry entry of " + entry.progid +
                                                              " has no valid class identifier (\"" +
                                                              entry.class_id + "\")");
  }
  if (entry.threading != "Apartment") {
    throw PlatformError(ErrorNumber::kCannotCreateObject,
                        "The registry entry of " + entry.progid + " names the threading model \"" +
                            entry.threading + "\", which this platform does not provide");
  }
  ServedClass served;
  served.module = LoadedModule::Load(entry.library);
  void* object = nullptr;
  const HResult result = served.module->get_class_object(&*class_id, &kIidClassFactory, &object);
  if (result != kSOk || object == nullptr) {
    throw PlatformError(ErrorNumber::kCannotCreateObject,
                        "ActiveX component can't create object: " + entry.library +
                            " does not serve the class " + entry.class_id + " of " + entry.progid +
                            " (" + LastModuleError() + ")");
  }
  served.factory.reset(static_cast<ClassFactory*>(object));
  return served;
}

}  // namespace component

// The first entry for the identifier that serves its class, registry by registry: an entry
// whose library is gone or damaged does not hide a working one in a later registry (a user's
// own entry left behind by a library since removed, above the system's). When none serves, the
// first entry's failure is the one reported.
std::unique_ptr<ControlInstance> CreateControl(std::u16string_view progid) {
  const std::string name = ToQString(progid).toStdString();
  component::CheckUserInterfaceThread(name);
  std::optional<PlatformError> first_failure;
  std::vector<component::PassedOver> passed;
  for (const std::string& registry : RegistrySearchPath()) {
    const std::optional<RegistryEntry> entry = component::FindEntryIn(registry, name);
    if (!entry) continue;
    component::ServedClass served;
    try {
      served = component::ServeClass(*entry);
    } catch (const PlatformError& error) {
      if (!first_failure) first_failure = error;
      passed.push_back({registry, error.what()});
      continue;
    }
    if (!passed.empty()) component::ReportPassedOver(name, passed, registry, *entry);
    return std::make_unique<component::LoadedInstance>(served.factory->CreateInstance(),
                                                       std::move(served.module));
  }
  if (first_failure) throw *first_failure;
  component::NotRegistered(name);
}

std::optional<std::string> EntryLoadFault(const RegistryEntry& entry) {
  try {
    component::ServeClass(entry);
  } catch (const PlatformError& error) {
    return error.what();
  }
  return std::nullopt;
}

}  // namespace host
