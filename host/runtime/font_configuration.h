// Fontconfig's configuration, loaded once when a program of the platform starts.
#pragma once

#include <fontconfig/fontconfig.h>

#include "host/export.h"

namespace host {

// The system's font configuration (fonts.conf, or FONTCONFIG_FILE, and what it includes) with its
// fonts, loaded without the descriptions of fontconfig's templates; the caller owns it. Null when
// fontconfig's own start must decide: the configuration cannot be loaded, or it names no cache
// folder (fontconfig's start then adds one of its own).
FcConfig* LoadedFontConfiguration();

// Makes that configuration fontconfig's current one, unless FC_DEBUG is set. Called by the code
// that makes the program's application, before it exists, so before anything in the process has
// asked fontconfig for a font. Without it, fontconfig loads the same configuration on first use and
// also parses every template in its folder of available configuration files, which nothing here
// uses (exported for the window library's form runtime).
SCRIVET_PLATFORM_EXPORT void LoadFontConfiguration();

}  // namespace host
