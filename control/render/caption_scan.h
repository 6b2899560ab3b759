// The scan of a caption, as pure functions from text to positions and runs: where the next
// bracket stands, whether the "<" that ends a run is escaped, and which text that run paints.
// Positions are 1-based UTF-16 character positions, 0 meaning "none", as the render pass counts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scrivet::render {

// Position of the first `ch` at or after position `from`; 0 when there is none.
std::size_t FindFrom(std::u16string_view text, char16_t ch, std::size_t from);

// The characters from position `first` to position `last`, both included; empty when
// last < first.
std::u16string_view Mid(std::u16string_view text, std::size_t first, std::size_t last);

// How the "<" that ends a run is read, from the two characters just before it.
enum class EscapeCase {
  kPlainTag,          // no backslash before the "<"
  kEscapedBackslash,  // "\\<": one backslash is painted, the tag opens
  kEscapedOpener,     // "\<": the "<" is painted and the run goes on to the next "<"
};

// Classifies the "<" at `opener` (which is at least 2: a run stands before it).
EscapeCase ClassifyEscape(std::u16string_view caption, std::size_t opener);

// The run that ends at the "<" at `opener`, starting at `start` (start < opener), as parts of
// the caption: a run is mostly printed straight from it.
struct RunCut {
  EscapeCase escape = EscapeCase::kPlainTag;
  // The run's text as it is painted, `text` and then `rest`: an escaped opener's backslash is
  // left out between them; `rest` is empty for the other runs.
  std::u16string_view text;
  std::u16string_view rest;
  // Where the tag that ends the run opens; 0 for an escaped run with no "<" after it, which is
  // the caption's last run.
  std::size_t tag_opener = 0;
};
RunCut CutRun(std::u16string_view caption, std::size_t start, std::size_t opener);

}  // namespace scrivet::render
