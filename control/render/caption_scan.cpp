#include "render/caption_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace scrivet::render {

namespace {

// The index of the first `ch` at or after index `i`, four characters at a time where words are
// little-endian: a pass looks for every bracket of the caption, and the standard find tests the
// characters one by one.
std::size_t IndexOf(std::u16string_view text, char16_t ch, std::size_t i) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0001'0001'0001'0001;
    constexpr std::uint64_t kHighBits = 0x8000'8000'8000'8000;
    const std::uint64_t pattern = kOnes * ch;
    for (; i + 4 <= text.size(); i += 4) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      word ^= pattern;  // a zero character where `ch` stands
      // The high bit of the first zero character is the lowest one set: a borrow only carries
      // into the characters above a zero.
      const std::uint64_t zeros = (word - kOnes) & ~word & kHighBits;
      if (zeros != 0) return i + std::size_t(std::countr_zero(zeros)) / 16;
    }
  }
  for (; i < text.size(); ++i) {
    if (text[i] == ch) return i;
  }
  return std::u16string_view::npos;
}

}  // namespace

std::size_t FindFrom(std::u16string_view text, char16_t ch, std::size_t from) {
  if (from == 0 || from > text.size()) return 0;
  const std::size_t index = IndexOf(text, ch, from - 1);
  return index == std::u16string_view::npos ? 0 : index + 1;
}

std::u16string_view Mid(std::u16string_view text, std::size_t first, std::size_t last) {
  if (first == 0 || last < first || first > text.size()) return {};
  if (last > text.size()) last = text.size();
  return text.substr(first - 1, last - first + 1);
}

EscapeCase ClassifyEscape(std::u16string_view caption, std::size_t opener) {
  const auto at = [&](std::size_t position) { return caption[position - 1]; };
  if (at(opener - 1) != u'\\') return EscapeCase::kPlainTag;
  if (opener >= 3 && at(opener - 2) == u'\\') return EscapeCase::kEscapedBackslash;
  return EscapeCase::kEscapedOpener;
}

RunCut CutRun(std::u16string_view caption, std::size_t start, std::size_t opener) {
  RunCut cut;
  cut.escape = ClassifyEscape(caption, opener);
  switch (cut.escape) {
    case EscapeCase::kPlainTag:
      cut.text = Mid(caption, start, opener - 1);
      cut.tag_opener = opener;
      break;
    case EscapeCase::kEscapedBackslash:
      // The second backslash stays unpainted: it only said that the first one is text.
      cut.text = Mid(caption, start, opener - 2);
      cut.tag_opener = opener;
      break;
    case EscapeCase::kEscapedOpener: {
      // The next "<" opens the tag without an escape test of its own, so a backslash before it
      // is painted and one run holds at most one escaped "<".
      const std::size_t next = FindFrom(caption, u'<', opener + 1);
      const std::size_t end = next == 0 ? caption.size() : next - 1;
      cut.text = Mid(caption, start, opener - 2);
      cut.rest = Mid(caption, opener, end);
      cut.tag_opener = next;
      break;
    }
  }
  return cut;
}

}  // namespace scrivet::render
