// The registry file: any bytes as the file that SCRIVET_REGISTRY names, read by the platform's
// registry reader and looked up as a host creating the demo's control would. Each step either
// answers or raises a platform error that says what is wrong. Creating the control loads the
// library an entry names, so it is tried only for entries whose library does not exist: those
// must give a clear error, and no input may make the fuzzer load whatever library it spells.
#include <QFileInfo>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "host/component.h"
#include "host/errors.h"
#include "host/registry.h"

namespace {

constexpr char kProgId[] = "Scrivet_Control_Demo.Scrivet";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    std::string registry = scrivet::fuzz::ScratchPath("registry.json");
    setenv("SCRIVET_REGISTRY", registry.c_str(), 1);
    return registry;
  }();
  scrivet::fuzz::StartPlatform();
  if (host::RegistryPath() != path) scrivet::fuzz::Fail("the registry is not the scratch file");
  scrivet::fuzz::WriteFile(path, data, size);

  try {
    const auto entries = host::ReadRegistry();
    const auto entry = host::FindRegistryEntry(kProgId);
    if (entry.has_value() != [&] {
          for (const auto& e : entries) {
            if (QString::fromStdString(e.progid).compare(QLatin1String(kProgId),
                                                         Qt::CaseInsensitive) == 0) {
              return true;
            }
          }
          return false;
        }()) {
      scrivet::fuzz::Fail("the lookup and the list of entries disagree");
    }
    if (entry && !QFileInfo::exists(QString::fromStdString(entry->library))) {
      try {
        host::CreateControl(u"Scrivet_Control_Demo.Scrivet");
        scrivet::fuzz::Fail("a control was created from a library that does not exist");
      } catch (const host::PlatformError& error) {
        scrivet::fuzz::CheckError(error, "CreateControl");
      }
    }
  } catch (const host::PlatformError& error) {
    scrivet::fuzz::CheckError(error, "ReadRegistry");
  }
  return 0;
}
