// Face names go to the graphics interface as 8-bit text: UTF-8 made from the control's UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace scrivet::render {

// Lossless for well-formed text; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace scrivet::render
