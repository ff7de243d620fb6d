// Reads what a shared object asks of the dynamic linker that loads it: the names of the symbols it
// defines in its dynamic symbol table (what a host that loads it can bind to), and the relocations by
// which it asks for a thread-local block of its own.
#pragma once

#include <cstddef>
#include <set>
#include <string>

// False when the file cannot be read or is not a well-formed 64-bit ELF object with a dynamic
// symbol table.
bool readDefinedDynamicSymbols(const std::string &path, std::set<std::string> &names);

// The number of relocations of the dynamic TLS models (general- and local-dynamic, and TLS
// descriptors): each makes the dynamic linker allocate the object's thread-local block per thread, on
// first use. False when the file cannot be read or is not a well-formed 64-bit x86-64 or AArch64 ELF
// object.
bool countDynamicTlsRelocations(const std::string &path, size_t &count);
