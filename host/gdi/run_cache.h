// The cache of run images (platform-internal): a run painted before is drawn again from its image,
// which costs a fraction of shaping and rasterising it.
#pragma once

#include <QRgb>
#include <QString>

#include <memory>

#include "gdi/font_resolution.h"
#include "gdi/run_raster.h"

namespace host::gdi {

// The image of the run in the font and colour for a pen at the phase: found by one lookup, or on a
// miss measured, rendered and kept. Null when the caches are off or the run is too long or too
// large to keep (the caller paints it directly). The pointer is valid until the caches next
// change.
const RunImage* FindOrMakeRunImage(const LazyFont& font, const QString& text, QRgb colour,
                                   int phase_x, int phase_y);

// The image of a recorded run at `scale` device pixels to each of the surface's, for a device pen
// at the phase: what a window at a device pixel ratio above 1 draws, kept apart from the surface's
// own images. Null as FindOrMakeRunImage is.
const RunImage* FindOrMakeScaledRunImage(const std::shared_ptr<const ResolvedFont>& font,
                                         const QString& text, QRgb colour, double scale,
                                         int phase_x, int phase_y, double advance);

// The run caches' shares of CurrentCacheUse and ClearCaches.
qsizetype RunCacheUse();
qsizetype ScaledRunCacheUse();
void ClearRunCache();

}  // namespace host::gdi
