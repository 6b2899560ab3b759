// File paths as the platform writes them into the registry and its messages.
#pragma once

#include <string>

namespace host {

// The path made absolute against the current folder, with "." and ".." folded and no link
// followed.
std::string AbsolutePath(const std::string& path);
// The absolute path with every link resolved; empty when the file does not exist.
std::string CanonicalPath(const std::string& path);

}  // namespace host
