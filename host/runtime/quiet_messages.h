// Qt's own warnings about things the platform already handles stay off standard error.
#pragma once

#include "host/export.h"

namespace host {

// Installs, once per process, a Qt message handler that drops the warnings the platform has
// answered (a script without OpenType support in the chosen face, a missing family that
// fontconfig falls back from) and passes every other message to the handler before it.
// Exported for the window library's form runtime.
SCRIVET_PLATFORM_EXPORT void InstallQuietMessageHandler();

}  // namespace host
