// The resources a control library carries, made from its class description when the library
// is built, and their description as `scrivet-register --describe` prints it:
//   TYPELIB/1          the type library, as JSON
//   _IID_SCRIVET/1     the default interface's record (20 bytes)
//   _SRCIID_SCRIVET/1  the event interface's record
//   BITMAP/30000       the 16 x 15 toolbox image, a BMP
//   VERSION/1          the version entry, marking the library as self-registering
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "host/export.h"
#include "host/module.h"
#include "host/types.h"

namespace host {

// The names of the resources, "TYPE/NAME".
inline constexpr char kTypeLibraryResource[] = "TYPELIB/1";
inline constexpr char kInterfaceResource[] = "_IID_SCRIVET/1";
inline constexpr char kEventInterfaceResource[] = "_SRCIID_SCRIVET/1";
inline constexpr char kToolboxBitmapResource[] = "BITMAP/30000";
inline constexpr char kVersionResource[] = "VERSION/1";

// The ELF section of a control library that holds its resources.
inline constexpr const char* kResourceSection = ".scrivet.resources";

// The resources embedded in a control library, keyed by name, each as its bytes. Reads the file
// only. Raises PlatformError when the file is missing, not a library or carries no resources.
SCRIVET_PLATFORM_EXPORT std::map<std::string, std::string> ReadModuleResources(
    const std::string& path);

// The type library: the library's attributes, then the default interface with its properties,
// the event interface, the enumerations and the class.
SCRIVET_PLATFORM_EXPORT std::string MakeTypeLibrary(const ClassDescription& description);

// 32-bit little-endian 16, then the identifier's 16 bytes.
SCRIVET_PLATFORM_EXPORT std::string MakeInterfaceRecord(const Guid& id);

// The version entry of the library file named file_name, with OLESelfRegister.
SCRIVET_PLATFORM_EXPORT std::string MakeVersionEntry(const ClassDescription& description,
                                                     std::string_view file_name);

// The toolbox image as a BMP: on light grey, `upright` from the top-left corner and `turned` a
// quarter turn anticlockwise along the bottom-right edge, reading upwards, both in bold 12-pixel
// Liberation Sans. Quarter turns and no smoothing keep letters this small crisp.
SCRIVET_PLATFORM_EXPORT std::string MakeToolboxBitmap(std::u16string_view upright,
                                                      OleColor upright_color,
                                                      std::u16string_view turned,
                                                      OleColor turned_color);

// Every resource of the library file with its size and what it holds, then its type library
// member by member; read from the file without running any of its code. Raises PlatformError
// when the file is missing, not a library or carries no resources.
SCRIVET_PLATFORM_EXPORT std::string DescribeLibrary(const std::string& path);

}  // namespace host
