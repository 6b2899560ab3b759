// The runtime functions: message boxes, colours, upper-casing and number conversions.
#include "host/runtime.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include "common/qt_text.h"
#include "host/errors.h"
#include "host/message_service.h"
#include "host/observer.h"
#include "runtime/message_place.h"

namespace host {
namespace {

[[noreturn]] void TypeMismatch() {
  throw PlatformError(ErrorNumber::kTypeMismatch, "Type mismatch");
}
[[noreturn]] void Overflow() {
  throw PlatformError(ErrorNumber::kOverflow, "Overflow");
}

// A sign and ASCII digits only: the same number in every locale's format, read without the
// locale's parser (which is many times dearer, and tags are mostly such numbers).
std::optional<double> PlainInteger(QStringView text) {
  qsizetype i = 0;
  const bool negative = !text.isEmpty() && text.front() == u'-';
  if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) ++i;
  if (i == text.size() || text.size() - i > 15) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return double(negative ? -value : value);
}

// Whether the locale writes a decimal as ASCII digits around ".". Asking a locale for its
// symbols costs more than reading the number, so the answer is kept for the last locale asked.
bool WritesPlainDecimals(const QLocale& locale) {
  struct Answer {
    QLocale locale;
    bool plain;
  };
  thread_local std::optional<Answer> last;
  if (!last || !(last->locale == locale)) {
    last = Answer{locale, locale.decimalPoint() == u"." && locale.zeroDigit() == u"0"};
  }
  return last->plain;
}

// A sign, ASCII digits, "." and ASCII digits, in a locale that writes numbers so: the value the
// locale's parser gives, read without it. Both are correctly rounded: at most 15 digits make an
// exact mantissa, and one division by an exact power of ten rounds once. A leading zero, a
// missing digit on either side or any other form goes to the locale's parser.
std::optional<double> PlainDecimal(QStringView text, const QLocale& locale) {
  qsizetype i = 0;
  const bool negative = !text.isEmpty() && text.front() == u'-';
  if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) ++i;
  const qsizetype point = text.indexOf(u'.', i);
  if (point <= i || point + 1 == text.size() || text.size() - i - 1 > 15) return std::nullopt;
  if (text.at(i) == u'0' && point > i + 1) return std::nullopt;
  std::int64_t mantissa = 0;
  double scale = 1;
  for (; i < text.size(); ++i) {
    if (i == point) continue;
    const char16_t c = text.at(i).unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    mantissa = mantissa * 10 + (c - u'0');
    if (i > point) scale *= 10;
  }
  if (!WritesPlainDecimals(locale)) return std::nullopt;
  const double value = double(mantissa) / scale;
  return negative ? -value : value;
}

// Conversions read the default locale, which is the user's (system) locale unless the
// application chose another one with QLocale::setDefault. Plain integers and decimals, which is
// what nearly every tag carries, are read without the locale's parser: making a locale and
// parsing with it costs more than the rest of a tag's work.
double ReadNumber(std::u16string_view text) {
  // A number that starts and ends with a printable ASCII character, as tags mostly carry, has
  // nothing to trim.
  const auto plain_end = [](char16_t c) { return c > u' ' && c < 0x7F; };
  QStringView trimmed(text.data(), qsizetype(text.size()));
  if (text.empty() || !plain_end(text.front()) || !plain_end(text.back())) {
    trimmed = trimmed.trimmed();
  }
  if (trimmed.isEmpty()) TypeMismatch();
  if (const auto plain = PlainInteger(trimmed)) return *plain;
  const QLocale locale;
  if (const auto plain = PlainDecimal(trimmed, locale)) return *plain;
  bool ok = false;
  const double value = locale.toDouble(trimmed, &ok);
  if (!ok) {
    // A number too large for a double is still a number: it overflows every target.
    if (std::isinf(value)) Overflow();
    TypeMismatch();
  }
  if (!std::isfinite(value)) TypeMismatch();
  return value;
}

template <typename Int>
Int RoundInto(double value) {
  if (std::isnan(value)) TypeMismatch();
  // The nearest integer, an exact half going to the even neighbour.
  const double rounded = std::nearbyint(value);
  if (!(rounded >= double(std::numeric_limits<Int>::min()) &&
        rounded <= double(std::numeric_limits<Int>::max()))) {
    Overflow();
  }
  return static_cast<Int>(rounded);
}

// The decimal text of a number rounded to `significant` digits, in the locale's number format,
// written out without an exponent and without trailing zeros.
std::u16string PlainNumberText(double value, int significant) {
  const QLocale locale;
  if (!std::isfinite(value)) return locale.toString(value).toStdU16String();
  if (value == 0) return u"0";
  // The significant digits and the decimal exponent, then written out without the exponent.
  char scientific[40];
  std::snprintf(scientific, sizeof scientific, "%.*e", significant - 1, std::fabs(value));
  std::string digits;
  const char* p = scientific;
  for (; *p && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digits += *p;
  }
  const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  QString text;
  const int integer_digits = exponent + 1;
  if (integer_digits <= 0) {
    text = QStringLiteral("0") + locale.decimalPoint() + QString(-integer_digits, u'0') +
           QString::fromLatin1(digits);
  } else if (integer_digits >= int(digits.size())) {
    text = QString::fromLatin1(digits) + QString(integer_digits - int(digits.size()), u'0');
  } else {
    text = QString::fromLatin1(digits.substr(0, size_t(integer_digits))) + locale.decimalPoint() +
           QString::fromLatin1(digits.substr(size_t(integer_digits)));
  }
  if (value < 0) text.prepend(locale.negativeSign());
  return text.toStdU16String();
}

std::u16string Decimal(long long value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

constexpr std::array<OleColor, 16> kConsoleColours = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

thread_local std::optional<ErrObject> pending_err;
thread_local CaptionPlace caption_place;

// Without a service, a box is answered with OK and written to standard error, its cause and its
// place after it.
int AnswerOnStandardError(std::u16string_view prompt, int buttons, std::u16string_view title,
                          const MessagePlace* place) {
  const std::string lines =
      HeadlessBoxLines(prompt, buttons, title, pending_err ? &*pending_err : nullptr, place);
  std::fwrite(lines.data(), 1, lines.size(), stderr);
  std::fflush(stderr);
  return kMsgBoxResultOk;
}

}  // namespace

std::string HeadlessBoxLines(std::u16string_view prompt, int buttons, std::u16string_view title,
                             const ErrObject* cause, const MessagePlace* place) {
  QString text =
      QStringLiteral("MsgBox[%1] %2: %3\n").arg(buttons).arg(ToQString(title), ToQString(prompt));
  if (cause) {
    text +=
        QStringLiteral("  cause: %1 (%2)\n").arg(ToQString(cause->description)).arg(cause->number);
  }
  std::string lines = text.toStdString();
  if (place) lines += PlaceLines(*place);
  return lines;
}

void SetCaptionPlace(CaptionPlace place) noexcept {
  caption_place = place.position == 0 ? CaptionPlace{} : place;
}

CaptionPlace CurrentCaptionPlace() noexcept {
  return caption_place;
}

void SetErr(ErrorNumber number, std::string_view description) noexcept {
  try {
    const QString text =
        QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size()));
    pending_err = ErrObject{static_cast<int>(number),
                            std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                                           static_cast<std::size_t>(text.size()))};
  } catch (...) {
    pending_err.reset();
  }
}

void SetErr(const ErrObject& error) noexcept {
  try {
    pending_err = error;
  } catch (...) {
    pending_err.reset();
  }
}

void ClearErr() {
  pending_err.reset();
}

const ErrObject* Err() {
  return pending_err ? &*pending_err : nullptr;
}

int MsgBox(std::u16string_view prompt, int buttons, std::u16string_view title) {
  // Cleared on every path out, a throwing service's too, so no later box shows a stale cause.
  struct Clear {
    ~Clear() { ClearErr(); }
  } clear;
  if (auto* observer = CurrentPlatformObserver()) {
    const ErrObject* cause = Err();
    const CaptionPlace place = CurrentCaptionPlace();
    if (cause != nullptr || place.position != 0) {
      observer->OnError(cause, place.position == 0 ? 0 : CharacterAt(place));
    }
    observer->OnMsgBox(prompt, buttons, title);
  }
  if (auto* service = CurrentMessageService()) return service->Show(prompt, buttons, title);
  const std::optional<MessagePlace> place = PlaceOfMessage();
  return AnswerOnStandardError(prompt, buttons, title, place ? &*place : nullptr);
}

OleColor RGB(int red, int green, int blue) {
  if (red < 0 || green < 0 || blue < 0) {
    throw PlatformError(ErrorNumber::kInvalidProcedureCall, "Invalid procedure call or argument");
  }
  // Components above 255 count as 255.
  const auto byte = [](int value) { return OleColor(std::min(value, 255)); };
  return byte(red) | (byte(green) << 8) | (byte(blue) << 16);
}

OleColor QBColor(int index) {
  if (index < 0 || index > 15) {
    throw PlatformError(ErrorNumber::kInvalidProcedureCall, "Invalid procedure call or argument");
  }
  return kConsoleColours[static_cast<size_t>(index)];
}

std::u16string UCase(std::u16string_view text) {
  std::u16string upper;
  UCaseInto(text, upper);
  return upper;
}

void UCaseInto(std::u16string_view text, std::u16string& upper) {
  // Unicode's default case mapping, the same in every locale: a tag and a face name must mean
  // the same under every locale (a Turkish locale's capital of "i" is a dotted I, which would
  // make "<i>" an unknown tag and "Arial" no font). ASCII, what tags mostly are, maps letter by
  // letter; other text goes to Qt's locale-independent mapping, which also turns "ß" into "SS".
  upper.resize(text.size());
  char16_t bits = 0;  // of every character: below 0x80 only when all are ASCII
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    bits |= c;
    upper[i] = char16_t(c - u'a') <= u'z' - u'a' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
  }
  if (bits < 0x80) return;
  upper = ToQString(text).toUpper().toStdU16String();
}

std::int16_t CInt(std::u16string_view text) {
  return RoundInto<std::int16_t>(ReadNumber(text));
}
std::int32_t CLng(std::u16string_view text) {
  return RoundInto<std::int32_t>(ReadNumber(text));
}
std::uint8_t CByte(std::u16string_view text) {
  return RoundInto<std::uint8_t>(ReadNumber(text));
}
std::int16_t CInt(double value) {
  return RoundInto<std::int16_t>(value);
}
std::int32_t CLng(double value) {
  return RoundInto<std::int32_t>(value);
}

std::u16string NumberText(float value) {
  return PlainNumberText(value, 7);
}
std::u16string NumberText(double value) {
  return PlainNumberText(value, 15);
}

std::u16string CStr(const Variant& value) {
  return std::visit(
      [](const auto& v) -> std::u16string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? u"True" : u"False";
        } else if constexpr (std::is_same_v<T, std::u16string>) {
          return v;
        } else if constexpr (std::is_integral_v<T>) {
          return Decimal(v);
        } else {
          return NumberText(v);
        }
      },
      value);
}

}  // namespace host
