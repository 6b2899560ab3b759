// Host documents: a window's design settings and each placed control's stored properties, in
// the platform's human-readable form format.
#pragma once

#include <string>

namespace host {

class Container;

// Saves every placed control of the container (its write handler fills its property bag) to
// path. Raises PlatformError when the file cannot be written.
void SaveControls(Container& container, const std::string& path);
// Restores the stored properties of the placed controls named in the document at path (each
// control's read handler reads its bag). Raises PlatformError when the file cannot be read or
// parsed.
void LoadControls(Container& container, const std::string& path);

}  // namespace host
