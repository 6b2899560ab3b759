// File paths as the platform writes them into the registry and its messages.
#pragma once

#include <string>

#include "host/export.h"

namespace host {

// The path made absolute against the current folder, with "." and ".." folded and no link
// followed. Raises PlatformError (kBadFileName) for a path that is not valid UTF-8 or holds a
// U+0000: the platform names files as text, so such a name would otherwise look like a missing
// file.
SCRIVET_PLATFORM_EXPORT std::string AbsolutePath(const std::string& path);
// The absolute path with every link resolved; empty when the file does not exist. Raises as
// AbsolutePath does.
SCRIVET_PLATFORM_EXPORT std::string CanonicalPath(const std::string& path);
// Raises as AbsolutePath does for a name the platform cannot use, before anything is done with
// it: "victim.txt\0.png" would write victim.txt.
SCRIVET_PLATFORM_EXPORT void CheckFileName(const std::string& path);

}  // namespace host
