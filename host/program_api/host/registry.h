// The platform's component registry, registration of control libraries and the resources a
// control library carries, read from its file without running its code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/export.h"

namespace host {

// Which registry a registration writes: the user's own, or the system's beneath it, which
// every user of the machine reads.
enum class RegistryScope { kUser, kSystem };

// The registry file a registration of that scope writes: $SCRIVET_REGISTRY when set (then the
// only registry); otherwise, for the user, registry.json under scrivet/ in $XDG_CONFIG_HOME (or
// ~/.config), and for the system, the same under the first folder of $XDG_CONFIG_DIRS (or
// /etc/xdg).
SCRIVET_PLATFORM_EXPORT std::string RegistryPath(RegistryScope scope = RegistryScope::kUser);
// The registry files a lookup reads, first to last: $SCRIVET_REGISTRY alone when set,
// otherwise the user's, then scrivet/registry.json in each folder of $XDG_CONFIG_DIRS (or
// /etc/xdg). An identifier in an earlier file shadows the same identifier in a later one.
SCRIVET_PLATFORM_EXPORT std::vector<std::string> RegistrySearchPath();

struct RegistryEntry {
  std::string progid;
  std::string class_id;  // "{...}"
  std::string library;   // absolute path
  std::string threading;
};

// Every entry of the scope's registry file; a file that does not exist is an empty registry.
// Raises PlatformError for a damaged file, one that is not a regular file or is over 16 MB.
SCRIVET_PLATFORM_EXPORT std::vector<RegistryEntry> ReadRegistry(
    RegistryScope scope = RegistryScope::kUser);
// The entry for the identifier (compared case-insensitively) in the first registry file of
// RegistrySearchPath() that has one, if any; CreateControl goes on to a later file's entry
// when this one's library is gone or damaged. A damaged entry of another identifier does not
// stop the lookup: it is named on standard error and passed over.
SCRIVET_PLATFORM_EXPORT std::optional<RegistryEntry> FindRegistryEntry(const std::string& progid);

// An entry of a registry file that cannot be read, and what is wrong with it.
struct DamagedRegistryEntry {
  std::string progid;
  std::string fault;
};
// One registry file as a lookup reads it.
struct RegistryListing {
  std::string path;
  bool exists = false;
  std::string error;                          // why the file cannot be read, when it cannot
  std::vector<RegistryEntry> entries;         // its entries that can be read
  std::vector<DamagedRegistryEntry> damaged;  // and those that cannot
};
// Every registry file of RegistrySearchPath(), in that order, with its entries. Raises nothing
// for a file that cannot be read: its listing says why.
SCRIVET_PLATFORM_EXPORT std::vector<RegistryListing> ListRegistries();
// Why the entry cannot create its control (its class identifier, its threading model, its
// library, the library's class factory), or nothing when it can. Loads the library to ask it.
SCRIVET_PLATFORM_EXPORT std::optional<std::string> EntryLoadFault(const RegistryEntry& entry);

// Loads the library and calls its DllRegisterServer or DllUnregisterServer, which write the
// scope's registry. Raises PlatformError with a clear description when it cannot be loaded,
// lacks the export, does not mark itself as self-registering, or the call fails (among others
// when the registry cannot be written, or would grow past the 16 MB that lookups read: the
// file is then left as it was).
SCRIVET_PLATFORM_EXPORT void RegisterLibrary(const std::string& path,
                                             RegistryScope scope = RegistryScope::kUser);
SCRIVET_PLATFORM_EXPORT void UnregisterLibrary(const std::string& path,
                                               RegistryScope scope = RegistryScope::kUser);
// Removes the scope's entries whose programmatic identifier or class identifier ("{...}") is
// name, compared case-insensitively, or whose library is the path name, without loading any
// library: an entry whose library is gone can still be removed. Whether there was any.
SCRIVET_PLATFORM_EXPORT bool UnregisterIdentifier(const std::string& name,
                                                  RegistryScope scope = RegistryScope::kUser);
// Removes the scope's entries whose library file is gone (nothing at its path), without
// loading any library; the entries removed. Like every removal it works on a registry over the
// 16 MB that lookups read (up to 256 MB), so that such a file can be shrunk.
SCRIVET_PLATFORM_EXPORT std::vector<RegistryEntry> PruneRegistry(
    RegistryScope scope = RegistryScope::kUser);

}  // namespace host
