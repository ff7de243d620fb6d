// Questions about a path whose failures are told apart from their answers. A name that reaches no file
// this process can reach (none is there, a folder on its way is none or may not be searched, its links
// loop, it is too long) answers no; any other failure of the system (an I/O error, memory, a file
// system that cannot say) leaves the question open, and an open question is never taken for a no.
#pragma once

#include <string>

#include "FileAccess.h"

enum class Answer { Yes, No, Open };

// Whether a failed lookup's errno says that no file is there for this process, rather than that the
// lookup failed.
bool reachesNothing(int error);

// The file the path names now, after symbolic links; Open with `error` set when that cannot be told.
Answer identityAt(const std::string &path, FileIdentity &identity, int &error);
// Where a file opened under the path lies or would be made, as placeOf gives it.
Answer placeAt(const std::string &path, FilePlace &place, int &error);
// Whether the path names a regular file, still the one of `identity`, that begins as an ELF file does: a
// program or a shared library, the only kind of file the loader loads. Nothing but a regular file is
// opened, and a file this process may not read is none it can load.
Answer isElfFile(const std::string &path, const FileIdentity &identity, int &error);
