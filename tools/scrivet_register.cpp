// scrivet-register [--unregister] LIBRARY: registers or unregisters a control library by calling
// its exports. scrivet-register --describe LIBRARY: prints the library's resources and its type
// library, read from the file without running any of its code.
#include <cstdio>
#include <cstring>
#include <string>

#include "host/application.h"
#include "host/errors.h"
#include "host/library_resources.h"
#include "host/paths.h"
#include "host/registry.h"

namespace {

constexpr const char* kUsage =
    "usage: scrivet-register LIBRARY\n"
    "       scrivet-register --unregister LIBRARY\n"
    "       scrivet-register --describe LIBRARY\n";

int Describe(const std::string& path) {
  std::fputs(host::DescribeLibrary(path).c_str(), stdout);
  return 0;
}

int Register(const std::string& path, bool unregister) {
  if (unregister) {
    host::UnregisterLibrary(path);
    std::printf("unregistered %s from %s\n", path.c_str(), host::RegistryPath().c_str());
    return 0;
  }
  host::RegisterLibrary(path);
  const std::string canonical = host::CanonicalPath(path);
  for (const host::RegistryEntry& entry : host::ReadRegistry()) {
    if (entry.library == canonical || entry.library == path) {
      std::printf("registered %s %s -> %s in %s\n", entry.progid.c_str(), entry.class_id.c_str(),
                  entry.library.c_str(), host::RegistryPath().c_str());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  enum class Action { kRegister, kUnregister, kDescribe } action = Action::kRegister;
  const char* library = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--unregister") == 0 && action == Action::kRegister) {
      action = Action::kUnregister;
    } else if (std::strcmp(arg, "--describe") == 0 && action == Action::kRegister) {
      action = Action::kDescribe;
    } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg[0] != '-' && library == nullptr) {
      library = arg;
    } else {
      std::fprintf(stderr, "scrivet-register: unexpected argument %s\n%s", arg, kUsage);
      return 2;
    }
  }
  if (library == nullptr) {
    std::fprintf(stderr, "scrivet-register: no library given\n%s", kUsage);
    return 2;
  }
  const host::HeadlessApplication app(argc, argv, host::ApplicationKind::kWithoutGraphics);
  try {
    const std::string path = host::AbsolutePath(library);
    return action == Action::kDescribe ? Describe(path)
                                       : Register(path, action == Action::kUnregister);
  } catch (const host::PlatformError& error) {
    std::fprintf(stderr, "scrivet-register: %s\n", error.what());
    return 1;
  }
}
