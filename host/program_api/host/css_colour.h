// Colours as people write them for the web, for hosts that take a colour as text.
#pragma once

#include <optional>
#include <string_view>

#include "host/export.h"
#include "host/types.h"

namespace host {

// "#RRGGBB", "#RGB" (each digit doubled) or a CSS colour name ("red", "rebeccapurple", in any
// case) as the control's colour value, which holds red in its low byte; nothing for any other
// text (no blanks, no "transparent": a control's colours are opaque).
SCRIVET_PLATFORM_EXPORT std::optional<OleColor> CssColour(std::u16string_view text);

}  // namespace host
