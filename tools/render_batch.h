// Batch mode: one JSON job a line, each on a fresh control, each answered by one JSON result
// line on standard output; a bad line is answered too and the batch goes on.
#pragma once

#include <string>

#include "render_job.h"

namespace render {

// Runs every line of the file ("-": standard input) and returns the worst status. A progress
// line goes to standard error while it is a terminal.
Status RunBatch(const std::string& path);

}  // namespace render
