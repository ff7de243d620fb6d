/*
 * Loads the whole object into memory and walks its section headers, copying each structure out
 * through a bounds check before using it. Both public functions start with readFile(), then pick
 * sections by type and step through their fixed-size entries. A structure that lies outside the
 * file ends the walk with false.
 */
#include "ElfDynamicSymbols.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// A copy of the object of type T at `offset`, when it lies wholly inside the file.
template <typename T>
bool readAt(const std::vector<char> &file, uint64_t offset, T &out) {
  // The offset is tested first so that the subtraction cannot wrap; adding sizeof(T) to a huge
  // offset could.
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(&out, file.data() + offset, sizeof(T));
  return true;
}

bool sectionHeader(const std::vector<char> &file, const Elf64_Ehdr &elf, unsigned index, Elf64_Shdr &out) {
  return index < elf.e_shnum && readAt(file, elf.e_shoff + uint64_t{index} * elf.e_shentsize, out);
}

// The terminated name at `offset` of the string table, or false.
bool nameAt(const std::vector<char> &file, const Elf64_Shdr &strings, uint64_t offset, std::string &out) {
  if (offset >= strings.sh_size || strings.sh_offset > file.size() || file.size() - strings.sh_offset < strings.sh_size)
    return false;
  const char *begin = file.data() + strings.sh_offset + offset;
  // The search stops at the end of the string table, so an unterminated last name is refused and
  // not read past.
  const void *end = std::memchr(begin, 0, strings.sh_size - offset);
  if (end == nullptr) return false;
  out.assign(begin, static_cast<const char *>(end));
  return true;
}

bool readFile(const std::string &path, std::vector<char> &file, Elf64_Ehdr &elf) {
  std::ifstream in(path, std::ios::binary);
  file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that cannot be opened leaves the vector empty, and the header read then fails.
  return readAt(file, 0, elf) && std::memcmp(elf.e_ident, ELFMAG, SELFMAG) == 0 &&
         elf.e_ident[EI_CLASS] == ELFCLASS64 && elf.e_shentsize == sizeof(Elf64_Shdr);
}

// A general-dynamic access pairs a module relocation with an offset one; only the module one is
// matched, so it counts once. Any machine but x86-64 is taken as AArch64, so the caller must check
// it first.
bool isDynamicTlsRelocation(uint16_t machine, uint32_t type) {
  if (machine == EM_X86_64) return type == R_X86_64_DTPMOD64 || type == R_X86_64_TLSDESC;
  return type == R_AARCH64_TLS_DTPMOD || type == R_AARCH64_TLSDESC;
}

}  // namespace

bool readDefinedDynamicSymbols(const std::string &path, std::set<std::string> &names) {
  std::vector<char> file;
  Elf64_Ehdr elf;
  if (!readFile(path, file, elf)) return false;
  for (unsigned i = 0; i < elf.e_shnum; ++i) {
    Elf64_Shdr symbols, strings;
    if (!sectionHeader(file, elf, i, symbols)) return false;
    if (symbols.sh_type != SHT_DYNSYM) continue;
    if (!sectionHeader(file, elf, symbols.sh_link, strings) || symbols.sh_entsize != sizeof(Elf64_Sym)) return false;
    // Cleared only here, so an earlier failure leaves the caller's set untouched, while a later
    // one can leave part of the names.
    names.clear();
    for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      if (!readAt(file, symbols.sh_offset + at, symbol)) return false;
      // Undefined symbols are imports from other objects, and the table's first entry is a
      // nameless null symbol.
      if (symbol.st_shndx == SHN_UNDEF || symbol.st_name == 0) continue;
      std::string name;
      if (!nameAt(file, strings, symbol.st_name, name)) return false;
      names.insert(name);
    }
    return true;
  }
  return false;
}

bool countDynamicTlsRelocations(const std::string &path, size_t &count) {
  std::vector<char> file;
  Elf64_Ehdr elf;
  if (!readFile(path, file, elf) || (elf.e_machine != EM_X86_64 && elf.e_machine != EM_AARCH64)) return false;
  count = 0;
  for (unsigned i = 0; i < elf.e_shnum; ++i) {
    Elf64_Shdr relocations;
    if (!sectionHeader(file, elf, i, relocations)) return false;
    // Matches of all such sections are summed; an object with none gives true and a count of 0.
    if (relocations.sh_type != SHT_RELA) continue;
    if (relocations.sh_entsize != sizeof(Elf64_Rela)) return false;
    for (uint64_t at = 0; at + sizeof(Elf64_Rela) <= relocations.sh_size; at += sizeof(Elf64_Rela)) {
      Elf64_Rela relocation;
      if (!readAt(file, relocations.sh_offset + at, relocation)) return false;
      if (isDynamicTlsRelocation(elf.e_machine, uint32_t(ELF64_R_TYPE(relocation.r_info)))) ++count;
    }
  }
  return true;
}
