// scrivet-resgen OUTDIR: writes the resources of libscrivet.so from its class description,
// with a Qt resource list (resources.qrc) that rcc packs into the library's resource bundle:
//   TYPELIB/1          the type library, as JSON
//   _IID_SCRIVET/1     20 bytes: 32-bit little-endian 16, then the default interface's identifier
//   _SRCIID_SCRIVET/1  the same for the event interface
//   BITMAP/30000       the 16 x 15 toolbox image, a BMP
//   VERSION/1          the version entry, marking the library as self-registering
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/application.h"
#include "host/library_resources.h"
#include "module/scrivet_class.h"

namespace {

bool Write(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written =
      file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  int error = errno;
  if (file != nullptr && std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    std::fprintf(stderr, "scrivet-resgen: cannot write %s: %s\n", path.c_str(),
                 std::strerror(error));
  }
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scrivet-resgen OUTDIR\n");
    return 2;
  }
  const host::HeadlessApplication app(argc, argv, host::ApplicationKind::kWithGraphics);
  const std::filesystem::path out(argv[1]);
  std::error_code error;
  std::filesystem::create_directories(out, error);
  if (error) {
    std::fprintf(stderr, "scrivet-resgen: cannot make %s\n", argv[1]);
    return 1;
  }
  const host::ClassDescription& d = scrivet::ScrivetClass();
  const struct {
    const char* alias;
    const char* file;
    std::string bytes;
  } files[] = {
      {host::kTypeLibraryResource, "typelib.json", host::MakeTypeLibrary(d)},
      {host::kInterfaceResource, "iid.bin", host::MakeInterfaceRecord(d.default_interface.id)},
      {host::kEventInterfaceResource, "srciid.bin",
       host::MakeInterfaceRecord(d.source_interface.id)},
      {host::kVersionResource, "version.json", host::MakeVersionEntry(d, "libscrivet.so")},
      // An upright "A" and beside it an "a" turned a quarter turn, as the control turns text.
      {host::kToolboxBitmapResource, "toolbox.bmp",
       host::MakeToolboxBitmap(u"A", 0x000000, u"a", 0x0000B0)},
  };
  std::string qrc = "<RCC>\n  <qresource prefix=\"/\">\n";
  for (const auto& f : files) {
    if (!Write(out / f.file, f.bytes)) return 1;
    qrc += std::string("    <file alias=\"") + f.alias + "\">" + f.file + "</file>\n";
  }
  qrc += "  </qresource>\n</RCC>\n";
  return Write(out / "resources.qrc", qrc) ? 0 : 1;
}
