// Reading a control library's resources from its file: the ELF section that holds them is found
// with libelf, and its bytes, a Qt resource bundle, are opened with QResource. Nothing of the
// library is loaded or run.
#include <QDirIterator>
#include <QFile>
#include <QResource>

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "host/errors.h"
#include "host/library_resources.h"
#include "host/registry.h"

namespace host {
namespace {

[[noreturn]] void Unreadable(const std::string& path, const std::string& why) {
  throw PlatformError(ErrorNumber::kInvalidProcedureCall,
                      "Cannot read the resources of " + path + ": " + why);
}

// The bytes of the resource section, read with libelf.
QByteArray ResourceSection(const std::string& path) {
  if (!QFile::exists(QString::fromStdString(path))) {
    throw PlatformError(ErrorNumber::kFileNotFound,
                        "Cannot read the resources of " + path + ": the file does not exist");
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Unreadable(path, std::strerror(errno));
  struct Closer {
    int fd;
    Elf* elf = nullptr;
    ~Closer() {
      if (elf) elf_end(elf);
      close(fd);
    }
  } closer{fd};

  if (elf_version(EV_CURRENT) == EV_NONE) Unreadable(path, "libelf is unusable");
  closer.elf = elf_begin(fd, ELF_C_READ, nullptr);
  if (closer.elf == nullptr || elf_kind(closer.elf) != ELF_K_ELF) {
    Unreadable(path, "it is not a library (not an ELF file)");
  }
  GElf_Ehdr header{};
  if (gelf_getehdr(closer.elf, &header) == nullptr || header.e_type != ET_DYN) {
    Unreadable(path, "it is not a shared library");
  }
  std::size_t names = 0;
  if (elf_getshdrstrndx(closer.elf, &names) != 0) Unreadable(path, elf_errmsg(-1));
  for (Elf_Scn* section = elf_nextscn(closer.elf, nullptr); section != nullptr;
       section = elf_nextscn(closer.elf, section)) {
    GElf_Shdr section_header{};
    if (gelf_getshdr(section, &section_header) == nullptr) continue;
    const char* name = elf_strptr(closer.elf, names, section_header.sh_name);
    if (name == nullptr || std::strcmp(name, kResourceSection) != 0) continue;
    if (section_header.sh_type == SHT_NOBITS) break;
    QByteArray bytes;
    for (Elf_Data* data = elf_getdata(section, nullptr); data != nullptr;
         data = elf_getdata(section, data)) {
      if (data->d_buf) bytes.append(static_cast<const char*>(data->d_buf), data->d_size);
    }
    return bytes;
  }
  Unreadable(path, std::string("it carries no resources (no ") + kResourceSection + " section)");
}

// Whether the bytes start like a Qt resource bundle whose tables lie inside it. QResource reads
// the tables without knowing the size, so a bundle that points outside itself is refused here.
bool LooksLikeBundle(const QByteArray& bundle) {
  constexpr qsizetype kHeader = 20;  // magic, version, tree, data and names offsets
  if (bundle.size() < kHeader || !bundle.startsWith("qres")) return false;
  const auto word = [&](qsizetype at) {
    const auto* b = reinterpret_cast<const uchar*>(bundle.constData()) + at;
    return static_cast<quint32>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
  };
  for (qsizetype at : {8, 12, 16}) {
    if (word(at) < kHeader || word(at) >= static_cast<quint32>(bundle.size())) return false;
  }
  return true;
}

}  // namespace

std::map<std::string, std::string> ReadModuleResources(const std::string& path) {
  const QByteArray bundle = ResourceSection(path);
  // Each reading gets its own root, so two libraries never mix their resources.
  static std::atomic<int> next_root{0};
  const QString root = QStringLiteral("/scrivet-module-%1").arg(next_root++);
  const auto* data = reinterpret_cast<const uchar*>(bundle.constData());
  if (!LooksLikeBundle(bundle) || !QResource::registerResource(data, root)) {
    Unreadable(path, "its resource section is damaged");
  }
  std::map<std::string, std::string> resources;
  const QString prefix = QLatin1Char(':') + root + QLatin1Char('/');
  QDirIterator it(prefix, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file_path = it.next();
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    resources[file_path.mid(prefix.size()).toStdString()] = file.readAll().toStdString();
  }
  QResource::unregisterResource(data, root);
  return resources;
}

}  // namespace host
