// Late binding over a class's table of members: names compare case-insensitively, and every
// argument is converted to the member's type before the member sees it.
#include <QLocale>
#include <QString>
#include <QUuid>

#include <cmath>
#include <limits>

#include "common/qt_text.h"
#include "component/component_internal.h"
#include "host/errors.h"
#include "host/runtime.h"

namespace host::component {

// Answers calls made on a control by name or by number, using a table of its members. A caller
// turns a name into an identifier with GetIDOfName and passes it to Get or Let, which check the
// thread, find the table's row and call the row's function on the control. Let first sends the
// value through ConvertTo, which picks a conversion by the member's type, so a value that does not
// convert ends in an error before the control is touched. The conversion helpers take the member's
// name only to word their errors.
std::optional<Guid> ParseGuid(const QString& text) {
  const QUuid uuid = QUuid::fromString(text);
  // A null QUuid is what fromString gives for malformed text, so the well-formed identifier of all
  // zeros is refused along with it.
  if (uuid.isNull()) return std::nullopt;
  Guid guid;
  guid.data1 = uuid.data1;
  guid.data2 = uuid.data2;
  guid.data3 = uuid.data3;
  for (std::size_t i = 0; i < guid.data4.size(); ++i) guid.data4[i] = uuid.data4[i];
  return guid;
}

namespace {

std::string Utf8(std::u16string_view text) {
  return ToQString(text).toStdString();
}

// How a value reads in a message: text in quotes, numbers as they are.
std::string Shown(const Variant& value) {
  // std::visit needs an overload for each alternative of Variant; a new alternative that none
  // accepts stops the build here.
  struct {
    std::string operator()(std::monostate) const { return "Empty"; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(std::int16_t v) const { return std::to_string(v); }
    std::string operator()(std::int32_t v) const { return std::to_string(v); }
    // With every digit the value holds, so that the number shown is the number given.
    std::string operator()(float v) const { return Utf8(NumberText(v)); }
    std::string operator()(double v) const { return Utf8(NumberText(v)); }
    std::string operator()(const std::u16string& s) const { return '"' + Utf8(s) + '"'; }
  } show;
  return std::visit(show, value);
}

// Being noreturn, this and OutOfRange can end a branch of a converter that has no value to return.
[[noreturn]] void Mismatch(MemberType type, const Variant& value, std::u16string_view member) {
  throw PlatformError(ErrorNumber::kTypeMismatch,
                      "Type mismatch: " + Shown(value) + " does not convert to " +
                          std::string(MemberTypeName(type)) + " for " + Utf8(member));
}

[[noreturn]] void OutOfRange(MemberType type, const Variant& value, std::u16string_view member) {
  throw PlatformError(ErrorNumber::kOverflow, "Overflow: " + Shown(value) + " is out of the " +
                                                  std::string(MemberTypeName(type)) +
                                                  " range for " + Utf8(member));
}

// The number a numeric value holds; 0 for the others, which the callers have handled.
double NumberOf(const Variant& value) {
  return std::visit(
      [](const auto& v) -> double {
        // bool counts as arithmetic too and would give 1 for True, not -1, so WholeNumber and
        // Single deal with bool before they call this.
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(v)>>) {
          return static_cast<double>(v);
        } else {
          return 0;
        }
      },
      value);
}

// A whole number in the range of T from any value; text is read in the locale's number format.
template <typename T>
T WholeNumber(MemberType type, const Variant& value, std::u16string_view member) {
  // CInt and CLng do not know which member the value is for, so their errors are caught below and
  // raised again with the member, its type and the value given. An overflow stays an overflow; any
  // other PlatformError becomes a type mismatch.
  try {
    if (std::holds_alternative<std::monostate>(value)) return 0;
    // True is -1, as in Visual Basic, not the 1 that a C++ conversion would give.
    if (const bool* b = std::get_if<bool>(&value)) return *b ? -1 : 0;
    if (const auto* text = std::get_if<std::u16string>(&value)) {
      if constexpr (sizeof(T) == 2) {
        return CInt(*text);
      } else {
        return CLng(*text);
      }
    }
    const double number = NumberOf(value);
    if constexpr (sizeof(T) == 2) {
      return CInt(number);
    } else {
      return CLng(number);
    }
  } catch (const PlatformError& error) {
    if (error.number() == ErrorNumber::kOverflow) OutOfRange(type, value, member);
    Mismatch(type, value, member);
  }
}

// A colour: a whole number, or text in decimal or hexadecimal ("0xBBGGRR" or "&HBBGGRR"). A
// hexadecimal colour may use all 32 bits.
std::int32_t Colour(const Variant& value, std::u16string_view member) {
  if (const auto* text = std::get_if<std::u16string>(&value)) {
    const QString trimmed = ToQString(*text).trimmed();
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ||
        trimmed.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
      QString digits = trimmed.mid(2);
      // Basic's hexadecimal literals may end in an ampersand: "&HFF&" leaves "FF".
      if (digits.endsWith(QLatin1Char('&'))) digits.chop(1);
      bool ok = false;
      // Parsed in 64 bits so that a number just over 32 bits, such as "0x100000000", is reported
      // as out of range and not as unreadable text.
      const qulonglong number = digits.toULongLong(&ok, 16);
      if (!ok || digits.isEmpty()) Mismatch(MemberType::kColor, value, member);
      if (number > std::numeric_limits<std::uint32_t>::max()) {
        OutOfRange(MemberType::kColor, value, member);
      }
      // The bits are kept and the top one becomes the sign: "&H80000005" is stored as -2147483643.
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
    }
  }
  // Numbers and text without a hexadecimal prefix convert as a Long does.
  return WholeNumber<std::int32_t>(MemberType::kColor, value, member);
}

float Single(const Variant& value, std::u16string_view member) {
  if (std::holds_alternative<std::monostate>(value)) return 0;
  if (const bool* b = std::get_if<bool>(&value)) return *b ? -1.0f : 0.0f;
  double number = 0;
  if (const auto* text = std::get_if<std::u16string>(&value)) {
    bool ok = false;
    // The default locale decides the decimal separator: where that is a comma, "1,5" reads as 1.5.
    number = QLocale().toDouble(ToQString(*text).trimmed(), &ok);
    if (!ok) Mismatch(MemberType::kSingle, value, member);
  } else {
    number = NumberOf(value);
  }
  // Checked while still a double, because narrowing a value beyond float's range is undefined;
  // 1e39 is refused here. NaN needs the isfinite test, as it compares false with the limit.
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
    OutOfRange(MemberType::kSingle, value, member);
  }
  return static_cast<float>(number);
}

bool Boolean(const Variant& value, std::u16string_view member) {
  if (const bool* b = std::get_if<bool>(&value)) return *b;
  if (const auto* text = std::get_if<std::u16string>(&value)) {
    const QString trimmed = ToQString(*text).trimmed();
    // These two words are matched in English whatever the locale; other text must read as a
    // number, so "2" is True and "0" is False.
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const double number = QLocale().toDouble(trimmed, &ok);
    if (!ok) Mismatch(MemberType::kBoolean, value, member);
    return number != 0;
  }
  // Only Empty and numbers get this far; Empty becomes 0 and so False.
  return Single(value, member) != 0;
}

}  // namespace

Variant ConvertTo(MemberType type, const Variant& value, std::u16string_view member) {
  switch (type) {
    case MemberType::kString:
      return CStr(value);
    case MemberType::kLong:
    // An enumeration member converts as a Long; the number is not compared with the enumeration's
    // values here.
    case MemberType::kEnum:
      return WholeNumber<std::int32_t>(type, value, member);
    case MemberType::kInteger:
      return WholeNumber<std::int16_t>(type, value, member);
    case MemberType::kSingle:
      return Single(value, member);
    case MemberType::kBoolean:
      return Boolean(value, member);
    case MemberType::kColor:
      return Colour(value, member);
  }
  // Reached only for a type that no case lists.
  Mismatch(type, value, member);
}

// The constructing thread becomes the one that calls are accepted from. The control and both
// tables are referred to, not copied, so they must outlive this object.
TableDispatch::TableDispatch(UserControl& control, std::span<const MemberDescription> members,
                             std::span<const EnumDescription> enums)
    : control_(control), members_(members), enums_(enums), thread_(std::this_thread::get_id()) {}

// Reads only the tables, never the control, and does not check the thread.
std::vector<MemberInfo> TableDispatch::Members() {
  std::vector<MemberInfo> infos;
  for (const MemberDescription& member : members_) {
    MemberInfo info{std::u16string(member.name),
                    member.type,
                    member.type == MemberType::kEnum ? std::string(member.type_name)
                                                     : std::string(MemberTypeName(member.type)),
                    std::string(member.help),
                    {}};
    for (const EnumDescription& enumeration : enums_) {
      // Only enumeration members get names. The match on the type's name is case-sensitive, and
      // without one the list stays empty.
      if (member.type != MemberType::kEnum || Utf8(enumeration.name) != member.type_name) continue;
      for (const EnumValue& value : enumeration.values) {
        info.names.emplace_back(std::u16string(value.name), value.value);
      }
    }
    infos.push_back(std::move(info));
  }
  return infos;
}

void TableDispatch::CheckThread() const {
  if (std::this_thread::get_id() != thread_) {
    throw PlatformError(ErrorNumber::kWrongThread,
                        "The control was called from a thread other than the one that created "
                        "it; its apartment threading model allows calls only from that thread");
  }
}

std::int32_t TableDispatch::GetIDOfName(std::u16string_view name) {
  CheckThread();
  for (const MemberDescription& member : members_) {
    // The first row that matches wins, so names in a table must differ by more than case.
    if (SameNameIgnoringCase(member.name, name)) return member.dispid;
  }
  throw PlatformError(ErrorNumber::kNoSuchMember,
                      "Object doesn't support this property or method: " + Utf8(name));
}

// Throws for an unknown identifier, so callers need no null test; the reference points into the
// table itself.
const MemberDescription& TableDispatch::Member(std::int32_t dispid) const {
  for (const MemberDescription& member : members_) {
    if (member.dispid == dispid) return member;
  }
  throw PlatformError(ErrorNumber::kNoSuchMember,
                      "Object doesn't support this property or method: dispatch identifier " +
                          std::to_string(dispid));
}

Variant TableDispatch::Get(std::int32_t dispid) {
  CheckThread();
  const MemberDescription& member = Member(dispid);
  // A row without a get function describes a property that can only be written.
  if (!member.get) {
    throw PlatformError(ErrorNumber::kNoSuchMember,
                        "Property " + Utf8(member.name) + " cannot be read");
  }
  return member.get(control_);
}

void TableDispatch::Let(std::int32_t dispid, const Variant& value) {
  CheckThread();
  const MemberDescription& member = Member(dispid);
  // Tested before the conversion, so a read-only property is reported as such even when the value
  // would not convert either.
  if (!member.let) {
    throw PlatformError(ErrorNumber::kNoSuchMember,
                        "Property " + Utf8(member.name) + " is read-only");
  }
  // The member's own name goes along for the error text, so a caller who used only the number
  // still sees which property refused the value.
  member.let(control_, ConvertTo(member.type, value, member.name));
}

}  // namespace host::component
