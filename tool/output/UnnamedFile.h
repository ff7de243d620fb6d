// A file without a name, which holds bytes for as long as a descriptor on it is open and is gone with
// the last, however the process ends.
#pragma once

#include <string>

// A descriptor, open for reading and writing, on a new file of the folder that no name reaches; -1 with
// errno set when the folder takes no new file. Where the file system makes no such file, it is made
// under a temporary name and unlinked at once.
int createUnnamedFile(const std::string &folder);
