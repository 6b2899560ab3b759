/*
 * Turns a stored value into a type name plus JSON value and back. Writing picks the name from the
 * alternative the variant holds; reading tries a strict conversion for the named type and falls
 * back to the value's natural variant when that fails. The two directions share the type names and
 * the three non-finite spellings, so a change to either must be made on both sides.
 */
#include "container/variant_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/qt_text.h"

namespace host {
namespace {

// A non-finite number is kept as text ("inf", "-inf", "nan"), which JSON cannot hold.
std::optional<double> FloatingValue(const QJsonValue& value) {
  if (value.isDouble()) return value.toDouble();
  // Only these exact spellings count as numbers; other text, even "1.5", gives nothing and the
  // caller keeps it as text.
  if (value.isString()) {
    const QString text = value.toString();
    if (text == QLatin1String("inf")) return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-inf")) return -std::numeric_limits<double>::infinity();
    if (text == QLatin1String("nan")) return std::numeric_limits<double>::quiet_NaN();
  }
  return std::nullopt;
}

template <typename Int>
std::optional<Int> IntegerValue(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // The range test must precede the cast, since converting an out-of-range double to an integer is
  // undefined. NaN fails the first comparison because it equals nothing, itself included.
  if (number != std::trunc(number) || number < std::numeric_limits<Int>::min() ||
      number > std::numeric_limits<Int>::max()) {
    return std::nullopt;
  }
  return static_cast<Int>(number);
}

QJsonValue FloatingJson(double number) {
  if (std::isnan(number)) return QStringLiteral("nan");
  if (std::isinf(number)) return number > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
  return number;
}

// The shortest decimal that reads back as the same single, not the single's double expansion
// (0.1f is written 0.1, not 0.10000000149011612).
double ShortestSingle(float number) {
  // Infinities and NaN pass through unchanged for FloatingJson to turn into text.
  if (!std::isfinite(number)) return number;
  char text[32];
  // The float overload of to_chars yields the fewest digits that identify the single; parsing them
  // as a double gives the value to store. The text has no terminating null, so end bounds the
  // parse.
  const auto end = std::to_chars(text, text + sizeof text, number).ptr;
  double shortest = number;
  std::from_chars(text, end, shortest);
  return shortest;
}

}  // namespace

Variant NaturalVariant(const QJsonValue& value) {
  if (value.isBool()) return value.toBool();
  if (value.isString()) return ToU16(value.toString());
  if (value.isDouble()) {
    const double number = value.toDouble();
    // 3.0 becomes the 32-bit integer 3, while 2.5 and 3000000000 stay doubles.
    if (number == std::trunc(number) && number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max()) {
      return static_cast<std::int32_t>(number);
    }
    return number;
  }
  return std::monostate{};
}

std::optional<Variant> VariantOfType(const QString& type, const QJsonValue& value) {
  if (type == QLatin1String("empty")) return std::monostate{};
  if (type == QLatin1String("bool")) {
    return value.isBool() ? Variant(value.toBool()) : NaturalVariant(value);
  }
  if (type == QLatin1String("i2")) {
    // 40000 does not fit 16 bits, so it comes back as a 32-bit integer despite the declared "i2".
    if (auto number = IntegerValue<std::int16_t>(value)) return *number;
    return NaturalVariant(value);
  }
  if (type == QLatin1String("i4")) {
    if (auto number = IntegerValue<std::int32_t>(value)) return *number;
    return NaturalVariant(value);
  }
  if (type == QLatin1String("single")) {
    // Narrowing undoes the shortest form: a stored 0.1 becomes 0.1f again.
    if (auto number = FloatingValue(value)) return static_cast<float>(*number);
    return NaturalVariant(value);
  }
  if (type == QLatin1String("double")) {
    if (auto number = FloatingValue(value)) return *number;
    return NaturalVariant(value);
  }
  if (type == QLatin1String("string")) {
    return value.isString() ? Variant(ToU16(value.toString())) : NaturalVariant(value);
  }
  return std::nullopt;
}

TypedJson VariantToJson(const Variant& value) {
  return std::visit(
      [](const auto& held) -> TypedJson {
        using T = std::decay_t<decltype(held)>;
        // The tests compare exact types, so T must have its const and reference stripped or every
        // value would end up in the last branch.
        if constexpr (std::is_same_v<T, bool>) {
          return {QLatin1String("bool"), held};
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
          return {QLatin1String("i2"), held};
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          return {QLatin1String("i4"), held};
        } else if constexpr (std::is_same_v<T, float>) {
          return {QLatin1String("single"), FloatingJson(ShortestSingle(held))};
        } else if constexpr (std::is_same_v<T, double>) {
          return {QLatin1String("double"), FloatingJson(held)};
        } else if constexpr (std::is_same_v<T, std::u16string>) {
          return {QLatin1String("string"), ToQString(held)};
        } else {
          // Reached by std::monostate alone; an alternative added to Variant without its own
          // branch would be silently written as empty.
          return {QLatin1String("empty"), QJsonValue()};
        }
      },
      value);
}

}  // namespace host
