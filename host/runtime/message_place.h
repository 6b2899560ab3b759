// The place in the caption a box's message comes from, as programs see it (platform-internal).
#pragma once

#include <cstddef>

#include "host/runtime.h"

namespace host {

// The place's position counted in Unicode characters (code points) from 1 rather than in UTF-16
// characters: a character beyond the Basic Multilingual Plane before the tag counts once.
std::size_t CharacterAt(const CaptionPlace& place);

}  // namespace host
