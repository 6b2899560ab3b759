// PrintWrapped: one run printed word by word, with a line break before any word that would
// cross the surface's right edge.
#include "host/errors.h"
#include "member_frame.h"
#include "render/caption_scan.h"
#include "scrivet.h"

namespace scrivet {
namespace {

// Blank positions are 16-bit, as the printer has always counted them: a blank beyond 32767 is
// an overflow (PrintWrappedTest.BlankPositionsOverflowPast32767AndThePassGoesOn).
std::int16_t ToPosition(std::size_t position) {
  if (position > 32767) throw host::PlatformError(host::ErrorNumber::kOverflow, "Overflow");
  return static_cast<std::int16_t>(position);
}

std::int16_t NextBlank(std::u16string_view text, std::int16_t after) {
  if (after == 32767) throw host::PlatformError(host::ErrorNumber::kOverflow, "Overflow");
  return ToPosition(render::FindFrom(text, u' ', static_cast<std::size_t>(after) + 1));
}

}  // namespace

void Scrivet::BreakLineUnlessFits(std::u16string_view strText) {
  // Strictly greater: a word that ends exactly at the right edge stays on the line.
  const float reach = TextWidth(strText) + CurrentX();
  if (reach > Width()) Print(u"\r\n");
}

void Scrivet::PrintWrapped(std::u16string_view strText) {
  RunMember(*this, Member::kCaption, [&] {
    std::u16string text(strText);
    if (!text.empty() && text.front() == u' ' && text != u" ") text.erase(0, 1);
    const std::u16string_view separator = text == u" " ? u"" : u" ";

    std::int16_t blank = NextBlank(text, 0);
    if (blank == 0) {
      BreakLineUnlessFits(text);
      Print(text);
      return;
    }

    // Words are measured with a trailing blank and printed with a leading one, except at the
    // left edge, where the pen stands at exactly 0 after a line break.
    std::int16_t previous = 0;
    while (blank != 0) {
      const std::u16string_view word = render::Mid(text, previous + 1, blank - 1);
      BreakLineUnlessFits(std::u16string(word) + u' ');
      Print(CurrentX() == 0 ? std::u16string(word) : u' ' + std::u16string(word));
      previous = blank;
      blank = NextBlank(text, previous);
    }
    const std::u16string_view last = render::Mid(text, previous + 1, text.size());
    BreakLineUnlessFits(std::u16string(last) + u' ');
    Print(CurrentX() == 0 ? std::u16string(last)
                          : std::u16string(separator) + std::u16string(last));
  });
}

}  // namespace scrivet
