// A file without a name, which holds bytes for as long as a descriptor on it is open and is gone with
// the last, however the process ends.
#pragma once

#include <string>

// A descriptor, open for reading and writing, on a new file of the folder that no name reaches; -1 with
// errno set when the folder takes no new file. Where the file system makes no such file (NFS, many FUSE
// file systems), it is made under a temporary name, readable by its user alone, and unlinked at once;
// should that unlink fail, `named` is the name, still marked for removal on a signal, which the caller
// must remove (it is empty otherwise).
int createUnnamedFile(const std::string &folder, std::string &named);
