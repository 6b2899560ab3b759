// Text the headless host reads besides documents: a property's value from a file, a batch.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace render {

// The whole text of a regular file, or of standard input for "-", at most 16 MB. Opened
// without blocking, so a FIFO or device named by mistake is refused rather than waited on.
// Raises PlatformError naming the file with the system's reason.
std::string ReadInputText(const std::string& path);

// The file, or standard input for "-", opened for reading line by line, with no size limit.
// Checked as ReadInputText checks; the stream blocks as an ordinary one does once opened.
std::unique_ptr<std::FILE, int (*)(std::FILE*)> OpenInputStream(const std::string& path);

}  // namespace render
