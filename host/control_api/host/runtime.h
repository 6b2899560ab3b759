// The runtime functions a control relies on: the message box, colours, upper-casing and the
// number conversions. Conversions and QBColor raise PlatformError on bad input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "host/errors.h"
#include "host/export.h"
#include "host/types.h"
#include "host/variant.h"

namespace host {

// Whether two texts hold the same characters, compared as bytes and, up to eight characters, as
// two words from either end read in place: the standard comparison of UTF-16 text goes character
// by character, and a pass compares a face name or a run at every tag.
inline bool SameText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  const auto* x = reinterpret_cast<const unsigned char*>(a.data());
  const auto* y = reinterpret_cast<const unsigned char*>(b.data());
  const std::size_t bytes = a.size() * sizeof(char16_t);
  const auto same = [&](auto word) {  // the first and the last sizeof word bytes
    decltype(word) x_first, x_last, y_first, y_last;
    std::memcpy(&x_first, x, sizeof word);
    std::memcpy(&y_first, y, sizeof word);
    std::memcpy(&x_last, x + bytes - sizeof word, sizeof word);
    std::memcpy(&y_last, y + bytes - sizeof word, sizeof word);
    return x_first == y_first && x_last == y_last;
  };
  if (bytes > 16) return std::memcmp(x, y, bytes) == 0;
  if (bytes >= 8) return same(std::uint64_t{});
  if (bytes >= 4) return same(std::uint32_t{});
  return bytes == 0 || same(std::uint16_t{});
}

inline constexpr int kMsgBoxCritical = 16;  // OK button with the critical-stop icon
inline constexpr int kMsgBoxResultOk = 1;

// Shows a modal message box through the process's message service; returns the button pressed.
// A pending Err is the box's cause: the observer sees it (OnError) before the box, a service can
// read it while it shows the box, and the box clears it. The caption place, when one is set, is
// where the box's message comes from; the observer and the service see it the same way.
SCRIVET_PLATFORM_EXPORT int MsgBox(std::u16string_view prompt, int buttons,
                                   std::u16string_view title);

// The platform error a control's failure frame caught and has not yet reported, as the classic
// runtime's Err object holds it between the failure and the handler's report.
struct ErrObject {
  int number = 0;
  std::u16string description;
};
// Never throws: failure frames call it. Without memory for the text, nothing is pending.
SCRIVET_PLATFORM_EXPORT void SetErr(ErrorNumber number, std::string_view description) noexcept;
// Makes a kept error pending again, for a report that comes later than its failure.
SCRIVET_PLATFORM_EXPORT void SetErr(const ErrObject& error) noexcept;
SCRIVET_PLATFORM_EXPORT void ClearErr();
// The pending error, or null. Per thread, as the frames that set it are.
SCRIVET_PLATFORM_EXPORT const ErrObject* Err();

// Where in its caption a control is at work, for every box it shows meanwhile: a mark-up message
// then says which tag it comes from. The caption is the text being painted, which must outlive
// the place (the control sets another, or none, before its text goes); the position is that of
// the tag's "<", in the caption's UTF-16 characters from 1; 0 is no place.
struct CaptionPlace {
  std::u16string_view caption;
  std::size_t position = 0;
};
// Per thread, as the boxes are; never throws, so that a pass can set it on every path.
SCRIVET_PLATFORM_EXPORT void SetCaptionPlace(CaptionPlace place) noexcept;
SCRIVET_PLATFORM_EXPORT CaptionPlace CurrentCaptionPlace() noexcept;

SCRIVET_PLATFORM_EXPORT OleColor RGB(int red, int green, int blue);
// The sixteen classic console colours; an index outside 0-15 raises kInvalidProcedureCall.
SCRIVET_PLATFORM_EXPORT OleColor QBColor(int index);

// Unicode's default upper-casing, independent of the locale ("i" becomes "I", "ß" "SS").
SCRIVET_PLATFORM_EXPORT std::u16string UCase(std::u16string_view text);
// The same into `upper`, whose storage is reused: a caller upper-casing text after text keeps
// one string for them all. `text` must not lie inside `upper`.
SCRIVET_PLATFORM_EXPORT void UCaseInto(std::u16string_view text, std::u16string& upper);

// Numbers read from text in the user's locale number format: blanks around the number, a sign
// and a decimal fraction are allowed; the nearest integer is taken, an exact half going to the
// even neighbour. Empty or non-numeric text raises kTypeMismatch, a result outside the target
// range kOverflow.
SCRIVET_PLATFORM_EXPORT std::int16_t CInt(std::u16string_view text);
SCRIVET_PLATFORM_EXPORT std::int32_t CLng(std::u16string_view text);
SCRIVET_PLATFORM_EXPORT std::uint8_t CByte(std::u16string_view text);
// The same rules for a whole number held in a double (a fraction rounds half to even).
SCRIVET_PLATFORM_EXPORT std::int16_t CInt(double value);
SCRIVET_PLATFORM_EXPORT std::int32_t CLng(double value);

// The ordinary decimal text of a number in the locale's number format, with the significant
// digits its type holds (7 for a single, 15 for a double): no exponent, no leading blank, no
// trailing zeros (1680, 2297.5 or 2297,5).
SCRIVET_PLATFORM_EXPORT std::u16string NumberText(float value);
SCRIVET_PLATFORM_EXPORT std::u16string NumberText(double value);

// A value as text, as the runtime converts it: Empty as "", a boolean as "True" or "False",
// an integer in decimal, a single or double as NumberText, text as it is.
SCRIVET_PLATFORM_EXPORT std::u16string CStr(const Variant& value);

}  // namespace host
