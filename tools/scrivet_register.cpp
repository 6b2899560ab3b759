// scrivet-register [--system] [--unregister] LIBRARY: registers or unregisters a control library
// by calling its exports; --unregister also takes a programmatic or class identifier, for an
// entry whose library is gone, and --prune removes every entry whose library is gone.
// scrivet-register --list: prints every registry a lookup reads and its entries, and whether
// each loads. scrivet-register --describe LIBRARY: prints the library's resources and its type
// library, read from the file without running any of its code.
#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>

#include "host/application.h"
#include "host/errors.h"
#include "host/library_resources.h"
#include "host/paths.h"
#include "host/registry.h"

namespace {

constexpr const char* kUsage =
    "usage: scrivet-register [--system] LIBRARY\n"
    "       scrivet-register [--system] --unregister LIBRARY|PROGID|{CLSID}\n"
    "       scrivet-register [--system] --prune\n"
    "       scrivet-register --list\n"
    "       scrivet-register --describe LIBRARY\n"
    "--prune removes the entries whose library is gone.\n"
    "--system writes the registry of every user of the machine instead of your own.\n";

enum class Action { kRegister, kUnregister, kPrune, kDescribe, kList };

int Describe(const std::string& path) {
  std::fputs(host::DescribeLibrary(path).c_str(), stdout);
  return 0;
}

// Anything at the path, even a FIFO or a dangling link, is taken as the library named.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

int Unregister(const std::string& name, host::RegistryScope scope) {
  const std::string registry = host::RegistryPath(scope);
  if (Exists(name)) {
    const std::string path = host::AbsolutePath(name);
    host::UnregisterLibrary(path, scope);
    std::printf("unregistered %s from %s\n", path.c_str(), registry.c_str());
    return 0;
  }
  // A name with a folder in it is a library that has gone: its entry names it absolutely.
  const std::string identifier =
      name.find('/') == std::string::npos ? name : host::AbsolutePath(name);
  if (!host::UnregisterIdentifier(identifier, scope)) {
    std::fprintf(stderr,
                 "scrivet-register: %s is neither a file nor an identifier registered in %s\n",
                 name.c_str(), registry.c_str());
    return 1;
  }
  std::printf("unregistered %s from %s\n", identifier.c_str(), registry.c_str());
  return 0;
}

int Prune(host::RegistryScope scope) {
  const std::string registry = host::RegistryPath(scope);
  const std::vector<host::RegistryEntry> removed = host::PruneRegistry(scope);
  for (const host::RegistryEntry& entry : removed) {
    std::printf("pruned %s (%s is gone) from %s\n", entry.progid.c_str(), entry.library.c_str(),
                registry.c_str());
  }
  if (removed.empty()) std::printf("nothing to prune in %s\n", registry.c_str());
  return 0;
}

int Register(const std::string& path, host::RegistryScope scope) {
  host::RegisterLibrary(path, scope);
  const std::string canonical = host::CanonicalPath(path);
  const std::string registry = host::RegistryPath(scope);
  for (const host::RegistryEntry& entry : host::ReadRegistry(scope)) {
    if (entry.library == canonical || entry.library == path) {
      std::printf("registered %s %s -> %s in %s\n", entry.progid.c_str(), entry.class_id.c_str(),
                  entry.library.c_str(), registry.c_str());
    }
  }
  return 0;
}

// What a lookup makes of the entries it meets, registry by registry, as --list shows them: the
// first entry of an identifier that loads is the one programs use; a damaged entry stops the
// lookup of its identifier, and a damaged file every lookup not yet answered.
class LookupOrder {
 public:
  std::string StateOf(const host::RegistryEntry& entry, const std::string& registry) {
    if (const auto fault = host::EntryLoadFault(entry)) return "does not load: " + *fault;
    const std::string key = Lowered(entry.progid);
    if (const auto decided = decided_.find(key); decided != decided_.end()) {
      return "loads, " + decided->second;
    }
    if (!stopped_.empty()) return "loads, " + stopped_;
    decided_[key] = "hidden by the entry in " + registry;
    return "loads, in use";
  }
  void DamagedEntry(const std::string& progid, const std::string& registry) {
    decided_.try_emplace(Lowered(progid),
                         "not reached: the lookup stops at the damaged entry in " + registry);
  }
  void DamagedFile(const std::string& registry) {
    if (stopped_.empty()) stopped_ = "not reached: the lookup stops at the damaged " + registry;
  }

 private:
  static std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
  }
  std::map<std::string, std::string> decided_;  // what a later entry of the identifier is
  std::string stopped_;
};

// Every registry in the order a lookup reads it, each with its entries; 1 when one of them
// cannot be read.
int List() {
  int status = 0;
  LookupOrder lookup;
  for (const host::RegistryListing& listing : host::ListRegistries()) {
    if (!listing.exists) {
      std::printf("%s: no file\n", listing.path.c_str());
      continue;
    }
    if (!listing.error.empty()) {
      std::printf("%s: cannot be read: %s\n", listing.path.c_str(), listing.error.c_str());
      lookup.DamagedFile(listing.path);
      status = 1;
      continue;
    }
    std::printf("%s:%s\n", listing.path.c_str(),
                listing.entries.empty() && listing.damaged.empty() ? " no entries" : "");
    // A damaged entry stops its identifier's lookup wherever it lies in the file.
    for (const host::DamagedRegistryEntry& damaged : listing.damaged) {
      lookup.DamagedEntry(damaged.progid, listing.path);
    }
    for (const host::RegistryEntry& entry : listing.entries) {
      std::printf("  %s %s %s: %s\n", entry.progid.c_str(), entry.class_id.c_str(),
                  entry.library.c_str(), lookup.StateOf(entry, listing.path).c_str());
    }
    for (const host::DamagedRegistryEntry& damaged : listing.damaged) {
      std::printf("  %s: damaged: %s\n", damaged.progid.c_str(), damaged.fault.c_str());
    }
  }
  return status;
}

int UsageError(const char* what, const char* detail) {
  std::fprintf(stderr, "scrivet-register: %s%s\n%s", what, detail, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Action action = Action::kRegister;
  host::RegistryScope scope = host::RegistryScope::kUser;
  static const option kOptions[] = {
      {"unregister", no_argument, nullptr, 'u'}, {"describe", no_argument, nullptr, 'd'},
      {"prune", no_argument, nullptr, 'p'},  // the entries whose library is gone
      {"list", no_argument, nullptr, 'l'},       {"system", no_argument, nullptr, 's'},
      {"help", no_argument, nullptr, 'h'},       {nullptr, 0, nullptr, 0},
  };
  opterr = 0;
  for (int option; (option = getopt_long(argc, argv, "+h", kOptions, nullptr)) != -1;) {
    switch (option) {
      case 'u':
      case 'd':
      case 'p':
      case 'l':
        if (action != Action::kRegister)
          return UsageError("choose one of --unregister, --prune, --describe and --list", "");
        action = option == 'u'   ? Action::kUnregister
                 : option == 'd' ? Action::kDescribe
                 : option == 'p' ? Action::kPrune
                                 : Action::kList;
        break;
      case 's':
        scope = host::RegistryScope::kSystem;
        break;
      case 'h':
        std::fputs(kUsage, stdout);
        return 0;
      default:
        return UsageError("unexpected argument ", argv[optind - 1]);
    }
  }
  // --prune and --list take no library: they look at every entry.
  const int wanted = action == Action::kPrune || action == Action::kList ? 0 : 1;
  if (optind + wanted > argc) return UsageError("no library given", "");
  if (optind + wanted < argc) return UsageError("unexpected argument ", argv[optind + wanted]);
  if (action == Action::kDescribe && scope == host::RegistryScope::kSystem) {
    return UsageError("--describe reads no registry, so --system does not go with it", "");
  }
  if (action == Action::kList && scope == host::RegistryScope::kSystem) {
    return UsageError("--list reads every registry, so --system does not go with it", "");
  }
  const std::string name = wanted ? argv[optind] : "";
  // A file size limit makes a write fail, as a full disk does, rather than end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // The platform sees only the program's name, never the tool's options.
  int platform_argc = 1;
  const host::HeadlessApplication app(platform_argc, argv, host::ApplicationKind::kWithoutGraphics);
  try {
    switch (action) {
      case Action::kDescribe:
        return Describe(host::AbsolutePath(name));
      case Action::kList:
        return List();
      case Action::kUnregister:
        return Unregister(name, scope);
      case Action::kPrune:
        return Prune(scope);
      case Action::kRegister:
        return Register(host::AbsolutePath(name), scope);
    }
  } catch (const host::PlatformError& error) {
    std::fprintf(stderr, "scrivet-register: %s\n", error.what());
  }
  return 1;
}
