// Reads the names of the symbols a shared object defines in its dynamic symbol table: what a host
// that loads it can bind to.
#pragma once

#include <set>
#include <string>

// False when the file cannot be read or is not a well-formed 64-bit ELF object with a dynamic
// symbol table.
bool readDefinedDynamicSymbols(const std::string &path, std::set<std::string> &names);
