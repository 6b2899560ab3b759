// Reading a control library's resources from its file: the ELF section that holds them is found
// with libelf, and its bytes, a Qt resource bundle, are opened with QResource. Nothing of the
// library is loaded or run.
#include <QDirIterator>
#include <QFile>
#include <QResource>

#include <gelf.h>
#include <libelf.h>

#include <atomic>
#include <cstring>

#include "common/library_file.h"
#include "host/errors.h"
#include "host/library_resources.h"
#include "host/registry.h"

namespace host {
namespace {

[[noreturn]] void Unreadable(const std::string& path, const std::string& why) {
  throw PlatformError(ErrorNumber::kInvalidProcedureCall,
                      "Cannot read the resources of " + PathText(path).toStdString() + ": " + why);
}

// A library's resources are a few hundred kilobytes; a section far larger is not ours.
constexpr quint64 kMaxResourceBytes = 16 * 1024 * 1024;

// The bytes of the resource section, read with libelf from a file checked to be a whole shared
// library.
QByteArray ResourceSection(const std::string& path) {
  const RegularFile file(path);
  if (file.outcome() == SmallFile::Outcome::kMissing) {
    throw PlatformError(ErrorNumber::kFileNotFound,
                        "Cannot read the resources of " + path + ": the file does not exist");
  }
  if (file.outcome() != SmallFile::Outcome::kRead) Unreadable(path, file.error().toStdString());
  if (const auto fault = LibraryFileFault(file)) Unreadable(path, fault->toStdString());

  if (elf_version(EV_CURRENT) == EV_NONE) Unreadable(path, "libelf is unusable");
  struct Closer {
    Elf* elf;
    ~Closer() {
      if (elf) elf_end(elf);
    }
  } closer{elf_begin(file.descriptor(), ELF_C_READ, nullptr)};
  if (closer.elf == nullptr || elf_kind(closer.elf) != ELF_K_ELF) {
    Unreadable(path, "it is not a library (not an ELF file)");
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
    // Checked before libelf reads the section: it would allocate whatever size it claims.
    if (section_header.sh_size > kMaxResourceBytes ||
        section_header.sh_offset > quint64(file.size()) ||
        section_header.sh_size > quint64(file.size()) - section_header.sh_offset) {
      Unreadable(path, "its resource section is damaged");
    }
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
