// A private runtime folder for programs started without XDG_RUNTIME_DIR (under CI, cron or
// sudo), where Qt would otherwise warn on every start before making one of its own.
#pragma once

#include "host/export.h"

namespace host {

// Sets XDG_RUNTIME_DIR to an owner-only folder in the temporary folder when it is unset
// (exported for the window library's form runtime).
SCRIVET_PLATFORM_EXPORT void EnsureRuntimeDirectory();

}  // namespace host
