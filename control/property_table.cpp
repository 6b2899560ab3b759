/*
 * Builds the constant table that describes the control's properties and ties each row to the
 * getter and setter of Scrivet that serve it. Get and Let are templates over a member pointer, so
 * methods with different value types all become functions of one signature, taking a
 * host::UserControl and passing a host::Variant. A read calls the member and wraps its result; a
 * write unwraps the variant to the type that LetArgument takes from the setter's own parameter.
 * Rows are found by position, so they must stand in the order of the Property enumeration.
 */
#include "property_table.h"

#include <type_traits>

#include "scrivet.h"

namespace scrivet {
namespace {

using host::MemberType;

// The parameter type of a Let.
template <typename Member>
struct LetArgument;
// Matches a setter with one parameter and strips its reference and const: LetPicture takes const
// std::u16string&, which gives std::u16string, the form a variant holds. A setter of another shape
// finds only the undefined primary template and does not compile.
template <typename Value>
struct LetArgument<void (Scrivet::*)(Value)> {
  using type = std::remove_cvref_t<Value>;
};

// Colours cross the interface as 32-bit integers; every other type is its own variant type.
template <auto Getter>
host::Variant Get(host::UserControl& control) {
  // The downcast is unchecked: the control passed in must be a Scrivet.
  const auto value = (static_cast<Scrivet&>(control).*Getter)();
  // The const of value is part of its decltype, so without remove_cv_t this test would never
  // match.
  if constexpr (std::is_same_v<std::remove_cv_t<decltype(value)>, host::OleColor>) {
    return static_cast<std::int32_t>(value);
  } else {
    return value;
  }
}

// The platform has converted the value to the member's type before it arrives here.
template <auto Setter>
void Let(host::UserControl& control, const host::Variant& value) {
  using Value = typename LetArgument<decltype(Setter)>::type;
  auto& scrivet = static_cast<Scrivet&>(control);
  // std::get converts nothing: it throws std::bad_variant_access unless the variant holds exactly
  // the requested type.
  if constexpr (std::is_same_v<Value, host::OleColor>) {
    (scrivet.*Setter)(static_cast<host::OleColor>(std::get<std::int32_t>(value)));
  } else {
    (scrivet.*Setter)(std::get<Value>(value));
  }
}

}  // namespace

// clang-format off
const std::array<host::MemberDescription, kPropertyCount> kProperties{{
    // name, dispid, type, type name, default, help string, Let parameter, flags, Get, Let
    {NameOf(Property::kCaption), -518, MemberType::kString, "", std::u16string(),
     "Returns/sets the text displayed in the object", u"strNewValue", host::kMemberNonBrowsable,
     &Get<&Scrivet::Caption>, &Let<&Scrivet::LetCaption>},
    {NameOf(Property::kDrawX), 0x68030004, MemberType::kLong, "", std::int32_t{0},
     "Returns/sets CurrentX of the object", u"intNewValue", host::kMemberNoFlags,
     &Get<&Scrivet::DrawX>, &Let<&Scrivet::LetDrawX>},
    {NameOf(Property::kDrawY), 0x68030003, MemberType::kLong, "", std::int32_t{0},
     "Returns/sets CurrentY of the object", u"intNewValue", host::kMemberNoFlags,
     &Get<&Scrivet::DrawY>, &Let<&Scrivet::LetDrawY>},
    {NameOf(Property::kBackColor), -501, MemberType::kColor, "", std::int32_t{0xFFFFFF},
     "", u"vNewValue", host::kMemberNoFlags,
     &Get<&Scrivet::BackColor>, &Let<&Scrivet::LetBackColor>},
    {NameOf(Property::kForeColor), -513, MemberType::kColor, "", std::int32_t{0},
     "Returns/sets the color used to display the text on the object", u"vNewValue",
     host::kMemberNoFlags, &Get<&Scrivet::ForeColor>, &Let<&Scrivet::LetForeColor>},
    {NameOf(Property::kRotate), 0x68030002, MemberType::kInteger, "", std::int16_t{0},
     "", u"intNewValue", host::kMemberNoFlags,
     &Get<&Scrivet::Rotate>, &Let<&Scrivet::LetRotate>},
    {NameOf(Property::kBorderStyle), -504, MemberType::kEnum, "BordStyle",
     std::int16_t{BordStyle::None}, "Returns/sets the border style for the object", u"vNewValue",
     host::kMemberNoFlags,
     &Get<&Scrivet::BorderStyle>, &Let<&Scrivet::LetBorderStyle>},
    {NameOf(Property::kWrapText), 0x68030001, MemberType::kBoolean, "", false,
     "Specifies if text that exceeds the control's width should be put on multiple lines",
     u"bNewValue", host::kMemberNoFlags,
     &Get<&Scrivet::WrapText>, &Let<&Scrivet::LetWrapText>},
    {NameOf(Property::kPicture), 0x68030000, MemberType::kString, "", std::u16string(),
     "Returns/sets the path to the background graphic", u"strNewValue", host::kMemberNoFlags,
     &Get<&Scrivet::Picture>, &Let<&Scrivet::LetPicture>},
}};
// clang-format on

const host::MemberDescription& Row(Property property) {
  // The enumerator is the index: kCaption is 0 and kRotate is 5, the sixth row.
  return kProperties[static_cast<std::size_t>(property)];
}

}  // namespace scrivet
