/*
 * Gathers the font, advance and run caches behind one report of use, one switch and one clearing
 * call.
 */
#include "gdi/caches.h"

#include "gdi/font_resolution.h"
#include "gdi/run_cache.h"
#include "gdi/text_advance.h"

namespace host::gdi {
namespace {

bool g_caches_enabled = true;

}  // namespace

CacheUse CurrentCacheUse() {
  return CacheUse{FontCacheUse(), AdvanceCacheUse(), RunCacheUse(), ScaledRunCacheUse()};
}

// Sets the flag and nothing else; entries already held are not dropped here.
void SetCachesEnabled(bool enabled) {
  g_caches_enabled = enabled;
}

bool CachesEnabled() {
  return g_caches_enabled;
}

void ClearCaches() {
  ClearFontCache();
  ClearAdvanceCache();
  ClearRunCache();
}

}  // namespace host::gdi
