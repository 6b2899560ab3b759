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
// Why the library at path must not be handed to dlopen: it cannot be opened as a regular file
// (SmallFile's words: "the file does not exist", "it is a folder", ...) or has a
// LibraryFileFault. Nothing for a library the loader may map.
std::optional<QString> LibraryFault(const std::string& path);

}  // namespace host
