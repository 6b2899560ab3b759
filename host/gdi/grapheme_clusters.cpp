/*
 * Walks an ICU character break iterator to find cluster ends, passing over each boundary that
 * would split a conjunct. Both searches give ICU their own offset, so calls may come in any order.
 * The characters are not copied and must outlive the object.
 */
#include "gdi/grapheme_clusters.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

namespace host::gdi {

GraphemeClusters::GraphemeClusters(QStringView text) : text_(text) {
  UErrorCode status = U_ZERO_ERROR;
  breaks_ = ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.utf16()),
                      static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) breaks_ = nullptr;
}

GraphemeClusters::~GraphemeClusters() {
  if (breaks_) ubrk_close(breaks_);
}

// ICU's clusters (Unicode 15) end after a virama; a conjunct goes on while a letter of the same
// script follows it.
bool GraphemeClusters::JoinsConjunct(qsizetype boundary) const {
  if (boundary <= 0 || boundary >= text_.size()) return false;
  const auto* units = reinterpret_cast<const UChar*>(text_.utf16());
  UChar32 before = 0;
  UChar32 after = 0;
  int32_t at = static_cast<int32_t>(boundary);
  U16_PREV(units, 0, at, before);
  // U16_PREV moved the index back over the character before.
  at = static_cast<int32_t>(boundary);
  U16_NEXT(units, at, static_cast<int32_t>(text_.size()), after);
  // Combining class 9 marks a virama.
  if (u_getCombiningClass(before) != 9 || u_charType(after) != U_OTHER_LETTER) return false;
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(before, &status);
  return U_SUCCESS(status) && script == uscript_getScript(after, &status) && U_SUCCESS(status);
}

qsizetype GraphemeClusters::EndAfter(qsizetype from) {
  if (from >= text_.size()) return -1;
  // Without an iterator the whole text counts as one cluster.
  if (!breaks_) return text_.size();
  qsizetype end = from;
  // For consonant, virama, consonant from 0, a boundary at 2 is passed over and 3 returned.
  do {
    end = ubrk_following(breaks_, static_cast<int32_t>(end));
  } while (end != UBRK_DONE && JoinsConjunct(end));
  return end == UBRK_DONE ? text_.size() : end;
}

qsizetype GraphemeClusters::EndAtOrBefore(qsizetype position) {
  if (position >= text_.size()) return text_.size();
  if (!breaks_) return 0;
  // ubrk_preceding searches strictly before its offset; the extra one lets `position` itself be
  // found.
  qsizetype end = position + 1;
  do {
    end = ubrk_preceding(breaks_, static_cast<int32_t>(end));
  } while (end > 0 && JoinsConjunct(end));
  return end == UBRK_DONE ? 0 : end;
}

}  // namespace host::gdi
