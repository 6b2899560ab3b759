// The in-memory property bag and the comparison that decides what it stores.
#include <QString>

#include <algorithm>
#include <optional>

#include "common/qt_text.h"
#include "host/form.h"

namespace host {
namespace {

// The numeric reading of a variant: booleans as -1 and 0, Empty as 0; text has none.
std::optional<double> NumberOf(const Variant& value) {
  return std::visit(
      [](const auto& held) -> std::optional<double> {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return 0.0;
        } else if constexpr (std::is_same_v<T, bool>) {
          return held ? -1.0 : 0.0;
        } else if constexpr (std::is_same_v<T, std::u16string>) {
          return std::nullopt;
        } else {
          return static_cast<double>(held);
        }
      },
      value);
}

bool SameKey(std::u16string_view a, std::u16string_view b) {
  return BorrowQString(a).compare(BorrowQString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool VariantEquals(const Variant& value, const Variant& default_value) {
  const auto* text = std::get_if<std::u16string>(&value);
  const auto* default_text = std::get_if<std::u16string>(&default_value);
  if (text || default_text) {
    // Text beside text or beside Empty compares as text; beside a number it never matches.
    const bool value_empty = std::holds_alternative<std::monostate>(value);
    const bool default_empty = std::holds_alternative<std::monostate>(default_value);
    if ((text || value_empty) && (default_text || default_empty)) {
      const std::u16string_view a = text ? std::u16string_view(*text) : std::u16string_view();
      const std::u16string_view b =
          default_text ? std::u16string_view(*default_text) : std::u16string_view();
      return a == b;
    }
    return false;
  }
  return *NumberOf(value) == *NumberOf(default_value);
}

Variant StoredPropertyBag::ReadProperty(std::u16string_view key, const Variant& default_value) {
  const Variant* stored = Find(key);
  return stored ? *stored : default_value;
}

void StoredPropertyBag::WriteProperty(std::u16string_view key, const Variant& value,
                                      const Variant& default_value) {
  // A value equal to its default is not stored, and a stale entry under the key goes, so the
  // bag reads back the default.
  if (VariantEquals(value, default_value)) {
    Remove(key);
  } else {
    Set(key, value);
  }
}

void StoredPropertyBag::Set(std::u16string_view key, const Variant& value) {
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& entry) { return SameKey(entry.key, key); });
  if (found != entries_.end()) {
    found->value = value;
  } else {
    entries_.push_back(Entry{std::u16string(key), value});
  }
}

void StoredPropertyBag::Remove(std::u16string_view key) {
  std::erase_if(entries_, [&](const Entry& entry) { return SameKey(entry.key, key); });
}

const Variant* StoredPropertyBag::Find(std::u16string_view key) const {
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& entry) { return SameKey(entry.key, key); });
  return found != entries_.end() ? &found->value : nullptr;
}

}  // namespace host
