// Writing a program's output files: all or nothing, and never onto something that is not a
// file. A pipeline must be able to trust that a file it finds is whole, and that a device or
// FIFO it named by mistake is left as it was.
#pragma once

#include <string>
#include <string_view>

#include "host/export.h"

namespace host {

// Replaces the file at path with bytes: they go to a temporary file beside it, which is renamed
// into place once every write and the close have succeeded, so the target's name never holds a
// partial file. Only a regular file (or a name that does not exist yet) is written; a device,
// FIFO or directory is refused. A symbolic link's target is replaced, and a replaced file keeps
// its permissions. Raises PlatformError (kPermissionDenied) as
// "Cannot write '<path>': <the system's reason>".
SCRIVET_PLATFORM_EXPORT void WriteFileAtomically(const std::string& path, std::string_view bytes);

// Writes bytes to standard output and flushes them, checking both; raises PlatformError
// "Cannot write to standard output: <the system's reason>".
SCRIVET_PLATFORM_EXPORT void WriteStandardOutput(std::string_view bytes);

// The same for a path where "-" means standard output.
SCRIVET_PLATFORM_EXPORT void WriteOutput(const std::string& path, std::string_view bytes);

}  // namespace host
