// Pieces of the component layer shared by its sources (platform-internal, Qt allowed).
#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "common/qt_text.h"
#include "host/component.h"
#include "host/module.h"
#include "host/registry.h"

namespace host::component {

std::optional<Guid> ParseGuid(const QString& text);

// The value converted to the member type, as a late-bound caller's argument is. Raises
// kTypeMismatch or kOverflow naming the member.
Variant ConvertTo(MemberType type, const Variant& value, std::u16string_view member);

// Late binding over a class's table of members, for calls from the creating thread only.
class TableDispatch final : public Dispatch {
 public:
  TableDispatch(UserControl& control, std::span<const MemberDescription> members,
                std::span<const EnumDescription> enums);
  std::int32_t GetIDOfName(std::u16string_view name) override;
  Variant Get(std::int32_t dispid) override;
  void Let(std::int32_t dispid, const Variant& value) override;
  std::vector<MemberInfo> Members() override;
  using Dispatch::Get;
  using Dispatch::Let;

 private:
  const MemberDescription& Member(std::int32_t dispid) const;
  void CheckThread() const;

  UserControl& control_;
  std::span<const MemberDescription> members_;
  std::span<const EnumDescription> enums_;
  std::thread::id thread_;
};

// A control library loaded with its four exports resolved. Shared by every instance made from
// it; when the last user lets go and the library answers DllCanUnloadNow with kSOk, it is
// unloaded.
class LoadedModule {
 public:
  // The loaded library at path, loading it when it is not loaded yet. Raises PlatformError
  // for a missing file, a file that is no library, and a library without the exports.
  static std::shared_ptr<LoadedModule> Load(const std::string& path);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  const std::string& path() const { return path_; }
  DllRegisterServerFn register_server = nullptr;
  DllUnregisterServerFn unregister_server = nullptr;
  DllGetClassObjectFn get_class_object = nullptr;
  DllCanUnloadNowFn can_unload_now = nullptr;

 private:
  LoadedModule(std::string path, void* handle) : path_(std::move(path)), handle_(handle) {}
  std::string path_;
  void* handle_;
};

// A class factory served by a loaded library, released with it.
struct FactoryRelease {
  void operator()(ClassFactory* factory) const { factory->Release(); }
};
struct ServedClass {
  std::shared_ptr<LoadedModule> module;
  std::unique_ptr<ClassFactory, FactoryRelease> factory;
};
// The class factory of the entry's class from its library. Raises PlatformError for an entry
// without a valid class identifier or with a threading model this platform does not provide,
// a library that cannot be loaded, and one that does not serve the class.
ServedClass ServeClass(const RegistryEntry& entry);

// The entry for the identifier (compared case-insensitively) in one registry file, if it has
// one. A damaged entry of another identifier is named on standard error and passed over; a
// damaged file or a damaged entry of this identifier raises PlatformError.
std::optional<RegistryEntry> FindEntryIn(const std::string& registry, const std::string& progid);

// The registry that the registrations made on this thread write: the user's unless a
// ScopedRegistrationScope says otherwise. DllRegisterServer carries no arguments, so the
// platform hands the scope through to the library's call into WriteRegistryEntry this way.
RegistryScope RegistrationScope();
class ScopedRegistrationScope {
 public:
  explicit ScopedRegistrationScope(RegistryScope scope);
  ~ScopedRegistrationScope();
  ScopedRegistrationScope(const ScopedRegistrationScope&) = delete;
  ScopedRegistrationScope& operator=(const ScopedRegistrationScope&) = delete;

 private:
  RegistryScope previous_;
};

// Writes or removes the class's entry in the registry file under its lock, atomically; a
// damaged file is left alone and raises PlatformError. Removing says whether there was one.
void WriteRegistryEntry(const RegistryEntry& entry);
bool RemoveRegistryEntries(const std::string& progid, const std::string& class_id);

}  // namespace host::component
