#include "runtime/font_configuration.h"

#include <QtGlobal>

namespace host {

// Fontconfig's own start (FcInitLoadConfigAndFonts) loads the same configuration, then parses
// each file of the templates folder, conf.avail, only to keep its description for fc-conflist:
// in a short process such as scrivet-render that is about a third of the time fontconfig takes
// to start.
FcConfig* LoadedFontConfiguration() {
  FcConfig* config = FcConfigCreate();
  if (!config) return nullptr;
  bool usable = FcConfigParseAndLoad(config, nullptr, FcTrue);
  if (usable) {
    FcStrList* cache_folders = FcConfigGetCacheDirs(config);
    usable = cache_folders && FcStrListNext(cache_folders);
    if (cache_folders) FcStrListDone(cache_folders);
  }
  if (usable) usable = FcConfigBuildFonts(config);
  if (usable) return config;
  FcConfigDestroy(config);
  return nullptr;
}

void LoadFontConfiguration() {
  // FC_DEBUG, which asks fontconfig to report what it loads, is read only by fontconfig's own
  // start: someone debugging fonts gets that start.
  if (!qEnvironmentVariableIsEmpty("FC_DEBUG")) return;
  if (FcConfig* config = LoadedFontConfiguration()) {
    FcConfigSetCurrent(config);  // which keeps a reference of its own
    FcConfigDestroy(config);
  }
}

}  // namespace host
