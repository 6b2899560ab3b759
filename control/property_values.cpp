#include "property_values.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "host/errors.h"
#include "host/runtime.h"

namespace scrivet {
namespace {

[[noreturn]] void Mismatch() {
  throw host::PlatformError(host::ErrorNumber::kTypeMismatch, "Type mismatch");
}

}  // namespace

// An empty value reads as the type's zero; true as -1; numbers are taken to the nearest
// integer, halves to even; text as the runtime reads numbers.
std::int32_t ToLong(const host::Variant& value) {
  return std::visit(
      [](const auto& v) -> std::int32_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return 0;
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? -1 : 0;
        } else if constexpr (std::is_same_v<T, std::u16string>) {
          return host::CLng(v);
        } else if constexpr (std::is_integral_v<T>) {
          return v;
        } else {
          return host::CLng(static_cast<double>(v));
        }
      },
      value);
}

std::int16_t ToInteger(const host::Variant& value) {
  if (const auto* text = std::get_if<std::u16string>(&value)) return host::CInt(*text);
  if (const auto* single = std::get_if<float>(&value))
    return host::CInt(static_cast<double>(*single));
  if (const auto* real = std::get_if<double>(&value)) return host::CInt(*real);
  return host::CInt(static_cast<double>(ToLong(value)));
}

bool ToBoolean(const host::Variant& value) {
  if (const auto* flag = std::get_if<bool>(&value)) return *flag;
  if (const auto* text = std::get_if<std::u16string>(&value)) {
    const std::u16string upper = host::UCase(*text);
    if (upper == u"TRUE") return true;
    if (upper == u"FALSE") return false;
    return host::CLng(*text) != 0;
  }
  if (const auto* single = std::get_if<float>(&value)) return *single != 0;
  if (const auto* real = std::get_if<double>(&value)) return *real != 0;
  return ToLong(value) != 0;
}

std::u16string ToText(const host::Variant& value) {
  // NaN names no text a document could hold.
  if (const auto* single = std::get_if<float>(&value); single && std::isnan(*single)) Mismatch();
  if (const auto* real = std::get_if<double>(&value); real && std::isnan(*real)) Mismatch();
  return host::CStr(value);  // a double keeps its 15 digits
}

}  // namespace scrivet
