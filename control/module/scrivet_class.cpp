#include "module/scrivet_class.h"

#include <type_traits>

#include "scrivet.h"

namespace scrivet {
namespace {

using host::MemberType;

// The identifiers of the library, its interfaces, its enumeration and its class: one family,
// differing in the first field only.
constexpr host::Guid FamilyGuid(std::uint32_t member) {
  return {0x0967ae50u + member, 0xe520, 0x44bf, {0xbc, 0x86, 0x11, 0x97, 0x67, 0x37, 0xe4, 0x55}};
}
constexpr host::Guid kLibraryId = FamilyGuid(0);
constexpr host::Guid kInterfaceId = FamilyGuid(1);
constexpr host::Guid kEventInterfaceId = FamilyGuid(2);
constexpr host::Guid kBordStyleId = FamilyGuid(3);
constexpr host::Guid kClassId = FamilyGuid(4);

// The parameter type of a Let.
template <typename Member>
struct LetArgument;
template <typename Value>
struct LetArgument<void (Scrivet::*)(Value)> {
  using type = std::remove_cvref_t<Value>;
};

// Colours cross the interface as 32-bit integers; every other type is its own variant type.
template <auto Getter>
host::Variant Get(host::UserControl& control) {
  const auto value = (static_cast<Scrivet&>(control).*Getter)();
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
  if constexpr (std::is_same_v<Value, host::OleColor>) {
    (scrivet.*Setter)(static_cast<host::OleColor>(std::get<std::int32_t>(value)));
  } else {
    (scrivet.*Setter)(std::get<Value>(value));
  }
}

constexpr std::array<host::ParameterDescription, 4> kMouseParameters{{
    {u"Button", MemberType::kInteger},
    {u"Shift", MemberType::kInteger},
    {u"X", MemberType::kSingle},
    {u"Y", MemberType::kSingle},
}};

constexpr std::array<host::EventDescription, 5> kEvents{{
    {u"Click", 1, {}},
    {u"DblClick", 2, {}},
    {u"MouseDown", 3, kMouseParameters},
    {u"MouseUp", 4, kMouseParameters},
    {u"MouseMove", 5, kMouseParameters},
}};

constexpr std::array<host::EnumValue, 2> kBordStyleValues{{
    {u"None", BordStyle::None},
    {u"Fixed_Single", BordStyle::Fixed_Single},
}};
constexpr std::array<host::EnumDescription, 1> kEnums{{
    {u"BordStyle", kBordStyleId, kBordStyleValues},
}};

std::unique_ptr<host::UserControl> CreateScrivet() {
  return std::make_unique<Scrivet>();
}

}  // namespace

// clang-format off
const std::array<host::MemberDescription, 9> kProperties{{
    // name, dispid, type, type name, default, help string, Let parameter, flags, Get, Let
    {u"Caption", -518, MemberType::kString, "", std::u16string(),
     "Returns/sets the text displayed in the object", u"strNewValue", host::kMemberNonBrowsable,
     &Get<&Scrivet::Caption>, &Let<&Scrivet::LetCaption>},
    {u"DrawX", 0x68030004, MemberType::kLong, "", std::int32_t{0},
     "Returns/sets CurrentX of the object", u"intNewValue", host::kMemberNoFlags,
     &Get<&Scrivet::DrawX>, &Let<&Scrivet::LetDrawX>},
    {u"DrawY", 0x68030003, MemberType::kLong, "", std::int32_t{0},
     "Returns/sets CurrentY of the object", u"intNewValue", host::kMemberNoFlags,
     &Get<&Scrivet::DrawY>, &Let<&Scrivet::LetDrawY>},
    {u"BackColor", -501, MemberType::kColor, "", std::int32_t{0xFFFFFF},
     "", u"vNewValue", host::kMemberNoFlags,
     &Get<&Scrivet::BackColor>, &Let<&Scrivet::LetBackColor>},
    {u"ForeColor", -513, MemberType::kColor, "", std::int32_t{0},
     "Returns/sets the color used to display the text on the object", u"vNewValue",
     host::kMemberNoFlags, &Get<&Scrivet::ForeColor>, &Let<&Scrivet::LetForeColor>},
    {u"Rotate", 0x68030002, MemberType::kInteger, "", std::int16_t{0},
     "", u"intNewValue", host::kMemberNoFlags,
     &Get<&Scrivet::Rotate>, &Let<&Scrivet::LetRotate>},
    {u"BorderStyle", -504, MemberType::kEnum, "BordStyle", std::int32_t{BordStyle::None},
     "Returns/sets the border style for the object", u"vNewValue", host::kMemberNoFlags,
     &Get<&Scrivet::BorderStyle>, &Let<&Scrivet::LetBorderStyle>},
    {u"WrapText", 0x68030001, MemberType::kBoolean, "", false,
     "Specifies if text that exceeds the control's width should be put on multiple lines",
     u"bNewValue", host::kMemberNoFlags,
     &Get<&Scrivet::WrapText>, &Let<&Scrivet::LetWrapText>},
    {u"Picture", 0x68030000, MemberType::kString, "", std::u16string(),
     "Returns/sets the path to the background graphic", u"strNewValue", host::kMemberNoFlags,
     &Get<&Scrivet::Picture>, &Let<&Scrivet::LetPicture>},
}};
// clang-format on

const host::ClassDescription& ScrivetClass() {
  static const host::ClassDescription description{
      .library_name = u"Scrivet_Control_Demo",
      .library_id = kLibraryId,
      .version_major = 1,
      .version_minor = 0,
      .locale = 0x409,
      .library_help = "Scrivet ActiveX Demo",
      .class_name = u"Scrivet",
      .progid = u"Scrivet_Control_Demo.Scrivet",
      .class_id = kClassId,
      .class_flags = host::kTypeControl,
      .default_interface = {u"_Scrivet", kInterfaceId,
                            host::kTypeHidden | host::kTypeDual | host::kTypeNonExtensible |
                                host::kTypeOleAutomation},
      .source_interface = {u"__Scrivet", kEventInterfaceId,
                           host::kTypeHidden | host::kTypeNonExtensible},
      .members = kProperties,
      .events = kEvents,
      .enums = kEnums,
      .threading = host::ThreadingModel::kApartment,
      .create = &CreateScrivet,
  };
  return description;
}

}  // namespace scrivet
