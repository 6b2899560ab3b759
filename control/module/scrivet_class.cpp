/*
 * Describes the control's COM class as constant data: a family of identifiers, the event
 * signatures, one enumeration and a factory. ScrivetClass joins these with the property table into
 * one description, which the exports hand to the runtime and the resource generator turns into the
 * type library. The event names must match the strings the control raises, since the compiler does
 * not compare them.
 */
#include "module/scrivet_class.h"

#include "property_table.h"
#include "scrivet.h"

namespace scrivet {
namespace {

using host::MemberType;

// The identifiers of the library, its interfaces, its enumeration and its class: one family,
// differing in the first field only.
constexpr host::Guid FamilyGuid(std::uint32_t member) {
  // FamilyGuid(4), the class identifier, gets 0x0967ae54 as its first field. Registrations and
  // compiled clients look the parts up by these values, so a published number must stay with its
  // part.
  return {0x0967ae50u + member, 0xe520, 0x44bf, {0xbc, 0x86, 0x11, 0x97, 0x67, 0x37, 0xe4, 0x55}};
}
constexpr host::Guid kLibraryId = FamilyGuid(0);
constexpr host::Guid kInterfaceId = FamilyGuid(1);
constexpr host::Guid kEventInterfaceId = FamilyGuid(2);
constexpr host::Guid kBordStyleId = FamilyGuid(3);
constexpr host::Guid kClassId = FamilyGuid(4);

// Same order and types as the references RaiseMouseEvent passes: two 16-bit integers, then two
// floats.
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

// The object has to be a Scrivet, because the property table's accessors downcast to that type
// without a check.
std::unique_ptr<host::UserControl> CreateScrivet() {
  return std::make_unique<Scrivet>();
}

}  // namespace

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
