// Checking a control library's file before the dynamic loader maps it. The loader maps each
// loadable segment at the size its header claims, and touching a page past the end of a cut-off
// file raises SIGBUS inside dlopen, so the headers are read and checked here first.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>

#include "common/library_file.h"

namespace host {
namespace {

// The ELF header of the platform library itself, as the loader mapped it: the class, byte
// order and machine that a library loaded into this process must have.
const ElfW(Ehdr) & OwnHeader() {
  static const ElfW(Ehdr)* header = [] {
    Dl_info info{};
    dladdr(reinterpret_cast<const void*>(&OwnHeader), &info);
    return static_cast<const ElfW(Ehdr)*>(info.dli_fbase);
  }();
  return *header;
}

QString CutOff(const char* what, quint64 end, qint64 size) {
  return QStringLiteral("it is cut off: %1 ends at byte %2, past the end of the file (%3 bytes)")
      .arg(QLatin1String(what))
      .arg(end)
      .arg(size);
}

// end = offset + length, or nothing when the sum overflows.
std::optional<quint64> End(quint64 offset, quint64 length) {
  if (length > ~quint64(0) - offset) return std::nullopt;
  return offset + length;
}

}  // namespace

std::optional<QString> LibraryFileFault(const RegularFile& file) {
  const qint64 size = file.size();
  const auto start = file.ReadAt(0, std::min<qint64>(size, sizeof(ElfW(Ehdr))));
  if (!start) return QStringLiteral("it cannot be read");
  if (!start->startsWith(ELFMAG)) return QStringLiteral("it is not a library (not an ELF file)");
  if (start->size() < qsizetype(sizeof(ElfW(Ehdr)))) {
    return QStringLiteral("it is cut off: %1 bytes, shorter than an ELF header").arg(size);
  }
  ElfW(Ehdr) header;
  std::memcpy(&header, start->constData(), sizeof header);
  const ElfW(Ehdr)& own = OwnHeader();
  if (header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS]) {
    return QStringLiteral("it is a %1-bit library, and this program loads %2-bit ones")
        .arg(header.e_ident[EI_CLASS] == ELFCLASS32 ? 32 : 64)
        .arg(own.e_ident[EI_CLASS] == ELFCLASS32 ? 32 : 64);
  }
  if (header.e_ident[EI_DATA] != own.e_ident[EI_DATA]) {
    return QStringLiteral("it is built for the other byte order");
  }
  if (header.e_machine != own.e_machine) {
    return QStringLiteral("it is built for another machine (ELF machine %1; this one is %2)")
        .arg(header.e_machine)
        .arg(own.e_machine);
  }
  if (header.e_type != ET_DYN) return QStringLiteral("it is not a shared library");
  if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 ||
      header.e_phnum == PN_XNUM) {
    return QStringLiteral("its program headers are damaged");
  }
  const quint64 table_size = quint64(header.e_phnum) * sizeof(ElfW(Phdr));
  const auto table_end = End(header.e_phoff, table_size);
  if (!table_end || *table_end > quint64(size)) {
    return CutOff("the table of segments", table_end.value_or(~quint64(0)), size);
  }
  const auto table = file.ReadAt(qint64(header.e_phoff), qint64(table_size));
  if (!table) return QStringLiteral("it cannot be read");
  for (int i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment;
    std::memcpy(&segment, table->constData() + i * sizeof segment, sizeof segment);
    // Every segment with bytes in the file is read from the mapping at some point: the
    // loadable ones when the code runs, the notes and the dynamic table by the loader itself.
    if (segment.p_filesz == 0) continue;
    const auto end = End(segment.p_offset, segment.p_filesz);
    if (!end || *end > quint64(size)) {
      return CutOff(segment.p_type == PT_LOAD ? "a loadable segment" : "a segment",
                    end.value_or(~quint64(0)), size);
    }
  }
  // The loader needs no sections, but a file whose table of them is gone is cut off all the same,
  // and the platform reads its resources through them.
  if (header.e_shnum != 0) {
    const auto sections_end = End(header.e_shoff, quint64(header.e_shnum) * header.e_shentsize);
    if (!sections_end || *sections_end > quint64(size)) {
      return CutOff("the table of sections", sections_end.value_or(~quint64(0)), size);
    }
  }
  return std::nullopt;
}

std::optional<QString> LibraryFault(const std::string& path) {
  const RegularFile file(path);
  if (file.outcome() != SmallFile::Outcome::kRead) return file.error();
  return LibraryFileFault(file);
}

}  // namespace host
