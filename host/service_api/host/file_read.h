// Reading a program's own input files as the platform reads its own: the open never blocks (a
// FIFO or device named in a file's place is refused at once), only regular files are read, and
// a whole-file read is bounded before it starts.
#pragma once

#include <cstddef>
#include <string>

#include "host/export.h"

namespace host {

// The whole regular file at path, at most max_bytes. Raises PlatformError: kFileNotFound
// "File not found: '<path>'" for a missing file, otherwise "Cannot read '<path>': <why>".
SCRIVET_PLATFORM_EXPORT std::string ReadInputFile(const std::string& path, std::size_t max_bytes);

// The regular file at path open for reading, as a descriptor the caller closes; reads on it
// block as on any file. Raises PlatformError as ReadInputFile does.
SCRIVET_PLATFORM_EXPORT int OpenInputFile(const std::string& path);

}  // namespace host
