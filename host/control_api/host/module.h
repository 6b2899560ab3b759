// The library side of the in-process component protocol. A control library describes its one
// class (identifiers, type information, the table of its members and how to make an instance)
// and its four exports hand every call, with that description, to the platform runtime, which
// registers the component, serves the class factory and answers the unload query.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/export.h"
#include "host/user_control.h"
#include "host/variant.h"

namespace host {

class ControlInstance;

// A 128-bit identifier in its usual binary layout: three little-endian fields, then 8 bytes.
struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
  friend constexpr bool operator==(const Guid&, const Guid&) = default;
};

// The 16 bytes of the identifier as they are stored in a file.
SCRIVET_PLATFORM_EXPORT std::array<std::uint8_t, 16> GuidBytes(const Guid& guid);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
SCRIVET_PLATFORM_EXPORT std::string GuidText(const Guid& guid);

// Status codes of the exports.
using HResult = std::int32_t;
inline constexpr HResult kSOk = 0;
inline constexpr HResult kSFalse = 1;
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult kENoInterface = static_cast<HResult>(0x80004002u);
inline constexpr HResult kEPointer = static_cast<HResult>(0x80004003u);
inline constexpr HResult kClassNotAvailable = static_cast<HResult>(0x80040111u);
inline constexpr HResult kRegistrationFailed = static_cast<HResult>(0x80040201u);

// The interface of the class factory that DllGetClassObject hands out.
inline constexpr Guid kIidClassFactory{
    0x315952f8, 0x678e, 0x4054, {0x9b, 0xd2, 0x1d, 0xfc, 0xe6, 0x7a, 0xe9, 0xc7}};

// The types a member can have, as the type library names them.
enum class MemberType : std::uint8_t {
  kString,   // "String": UTF-16 text
  kLong,     // "Long": 32-bit signed integer
  kInteger,  // "Integer": 16-bit signed integer
  kSingle,   // "Single": single-precision number
  kBoolean,  // "Boolean"
  kColor,    // "OLE_COLOR": red in the low byte
  kEnum,     // a 32-bit enumeration named by the member's type_name
};
SCRIVET_PLATFORM_EXPORT std::string_view MemberTypeName(MemberType type);

enum MemberFlags : std::uint32_t {
  kMemberNoFlags = 0,
  kMemberNonBrowsable = 1u << 0,  // not shown in a property browser
};

// One property of the default interface: a Get and a Let. The platform converts every value a
// late-bound caller passes to `type` before Let sees it, and Get answers in that type too.
struct MemberDescription {
  std::u16string_view name;
  std::int32_t dispid;
  MemberType type;
  std::string_view type_name;  // the enumeration's name for kEnum, else empty
  Variant default_value;       // the stored default of the property
  std::string_view help;       // help string; empty when the member has none
  std::u16string_view let_parameter;
  std::uint32_t flags;
  Variant (*get)(UserControl& control);
  void (*let)(UserControl& control, const Variant& value);
};

struct ParameterDescription {
  std::u16string_view name;
  MemberType type;
};

// One event of the source interface; every parameter is passed by reference.
struct EventDescription {
  std::u16string_view name;
  std::int32_t dispid;
  std::span<const ParameterDescription> parameters;
};

struct EnumValue {
  std::u16string_view name;
  std::int32_t value;
};

struct EnumDescription {
  std::u16string_view name;
  Guid id;
  std::span<const EnumValue> values;
};

enum class ThreadingModel : std::uint8_t {
  // Every call on an instance comes from the thread that created it.
  kApartment,
};

// Attributes of an interface or class in the type library.
enum TypeFlags : std::uint32_t {
  kTypeNoFlags = 0,
  kTypeHidden = 1u << 0,
  kTypeDual = 1u << 1,
  kTypeNonExtensible = 1u << 2,
  kTypeOleAutomation = 1u << 3,
  kTypeControl = 1u << 4,
};

struct InterfaceDescription {
  std::u16string_view name;
  Guid id;
  std::uint32_t flags;
};

// Everything a control library says about its one class.
struct ClassDescription {
  // The type library.
  std::u16string_view library_name;
  Guid library_id;
  std::uint16_t version_major;
  std::uint16_t version_minor;
  std::uint32_t locale;
  std::string_view library_help;
  // The class and its interfaces.
  std::u16string_view class_name;
  std::u16string_view progid;
  Guid class_id;
  std::uint32_t class_flags;
  InterfaceDescription default_interface;
  InterfaceDescription source_interface;
  std::span<const MemberDescription> members;
  std::span<const EventDescription> events;
  std::span<const EnumDescription> enums;
  ThreadingModel threading;
  // A new instance with all its members at their initial values.
  std::unique_ptr<UserControl> (*create)();
};

// An object handed out by DllGetClassObject for kIidClassFactory. Release ends the caller's use.
class SCRIVET_PLATFORM_EXPORT ClassFactory {
 public:
  virtual std::unique_ptr<ControlInstance> CreateInstance() = 0;
  // While locked, the library answers DllCanUnloadNow with kSFalse.
  virtual void LockServer(bool lock) = 0;
  virtual void Release() = 0;

 protected:
  virtual ~ClassFactory() = default;
};

// What the four exports call. None of them throws; a failure is a status code, and its text is
// left for LastModuleError.
SCRIVET_PLATFORM_EXPORT HResult ModuleRegisterServer(const ClassDescription& description);
SCRIVET_PLATFORM_EXPORT HResult ModuleUnregisterServer(const ClassDescription& description);
SCRIVET_PLATFORM_EXPORT HResult ModuleGetClassObject(const ClassDescription& description,
                                                     const Guid& class_id, const Guid& interface_id,
                                                     void** object);
SCRIVET_PLATFORM_EXPORT HResult ModuleCanUnloadNow(const ClassDescription& description);
// The text of the last failure of one of the calls above on this thread.
SCRIVET_PLATFORM_EXPORT std::string LastModuleError();

// The signatures of the exports, as the platform resolves them.
using DllRegisterServerFn = HResult (*)();
using DllUnregisterServerFn = HResult (*)();
using DllGetClassObjectFn = HResult (*)(const Guid* class_id, const Guid* interface_id,
                                        void** object);
using DllCanUnloadNowFn = HResult (*)();

}  // namespace host
