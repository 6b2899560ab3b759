// scrivet_test_read READER PATH: hands PATH to one of the platform's file readers and prints the
// error it raises, so that a test can run each reader on a hostile file in a process of its own
// and kill it if it hangs. Exit status 0 when the reader accepted the file, 1 when it raised.
// Standard error ends with "peak N kB", the most memory the program ever held: the kernel's
// high-water mark of its resident pages (VmHWM). getrusage's ru_maxrss would not do: it keeps
// the mark of the process before it ran this program, the test that started it.
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "host/application.h"
#include "host/component.h"
#include "host/errors.h"
#include "host/form.h"
#include "host/library_resources.h"
#include "host/picture.h"
#include "host/registry.h"

namespace {

// A registry of its own whose one entry names the library at path.
void RegistryNaming(const QTemporaryDir& dir, const std::string& path) {
  const QString registry = dir.filePath("registry.json");
  QFile file(registry);
  file.open(QIODevice::WriteOnly);
  file.write(R"({"scrivet-registry": 1, "classes": {"Scrivet_Control_Demo.Scrivet": {
    "clsid": "{0967AE54-E520-44BF-BC86-11976737E455}", "threading": "Apartment",
    "library": ")" +
             QByteArray::fromStdString(path) + "\"}}}");
  file.close();
  qputenv("SCRIVET_REGISTRY", QFile::encodeName(registry));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: scrivet_test_read registry|form|picture|register|describe|create PATH\n",
               stderr);
    return 2;
  }
  const std::string reader = argv[1];
  const std::string path = argv[2];
  int platform_argc = 1;
  const host::HeadlessApplication app(platform_argc, argv, host::ApplicationKind::kWithGraphics);
  const QTemporaryDir dir;
  const std::map<std::string, std::function<void()>> readers = {
      {"registry",
       [&] {
         qputenv("SCRIVET_REGISTRY", QByteArray::fromStdString(path));
         host::FindRegistryEntry("Scrivet_Control_Demo.Scrivet");
       }},
      {"form", [&] { host::ReadFormFile(path); }},
      {"picture", [&] { host::LoadPicture(QString::fromStdString(path).toStdU16String()); }},
      {"register",
       [&] {
         qputenv("SCRIVET_REGISTRY", QFile::encodeName(dir.filePath("registry.json")));
         host::RegisterLibrary(path);
       }},
      {"describe", [&] { host::ReadModuleResources(path); }},
      {"create",
       [&] {
         RegistryNaming(dir, path);
         host::CreateControl(u"Scrivet_Control_Demo.Scrivet");
       }},
  };
  const auto found = readers.find(reader);
  if (found == readers.end()) {
    std::fprintf(stderr, "scrivet_test_read: no reader %s\n", reader.c_str());
    return 2;
  }
  int status = 0;
  try {
    found->second();
  } catch (const host::PlatformError& error) {
    std::printf("%s\n", error.what());
    status = 1;
  }
  QFile status_file(QStringLiteral("/proc/self/status"));
  status_file.open(QIODevice::ReadOnly);
  for (const QByteArray& line : status_file.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) {
      std::fprintf(stderr, "peak %s kB\n", line.mid(6).trimmed().chopped(3).constData());
    }
  }
  return status;
}
