// The platform's component registry, registration of control libraries and the resources a
// control library carries, read from its file without running its code.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The registry file: $SCRIVET_REGISTRY when set, otherwise registry.json in the user's
// configuration folder ($XDG_CONFIG_HOME or ~/.config) under scrivet/.
std::string RegistryPath();

struct RegistryEntry {
  std::string progid;
  std::string class_id;  // "{...}"
  std::string library;   // absolute path
  std::string threading;
};

// Every entry of the registry file; a file that does not exist is an empty registry. Raises
// PlatformError for a damaged file.
std::vector<RegistryEntry> ReadRegistry();
// The entry for the identifier (compared case-insensitively), if any.
std::optional<RegistryEntry> FindRegistryEntry(const std::string& progid);

// Loads the library and calls its DllRegisterServer or DllUnregisterServer. Raises
// PlatformError with a clear description when it cannot be loaded, lacks the export, does
// not mark itself as self-registering, or the call fails.
void RegisterLibrary(const std::string& path);
void UnregisterLibrary(const std::string& path);

// The resources embedded in a control library, keyed by "TYPE/NAME" ("TYPELIB/1",
// "_IID_SCRIVET/1", "BITMAP/30000", "VERSION/1"), each as its bytes. Reads the file only.
// Raises PlatformError when the file is missing, not a library or carries no resources.
std::map<std::string, std::string> ReadModuleResources(const std::string& path);

// The ELF section of a control library that holds its resources.
inline constexpr const char* kResourceSection = ".scrivet.resources";

}  // namespace host
