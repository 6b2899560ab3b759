// Checking a control library's file before anything maps it (platform-internal): the loader
// before dlopen, and the reader of its resources.
#pragma once

#include <QString>

#include <optional>

#include "common/small_file.h"

namespace host {

// Why the file is no shared library this process can map safely (not ELF; another class, byte
// order or machine; not a shared object; cut off before one of its segments ends), or nothing.
// Reads only its headers, and runs none of its code.
std::optional<QString> LibraryFileFault(const RegularFile& file);

}  // namespace host
