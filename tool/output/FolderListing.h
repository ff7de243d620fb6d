// The names a folder holds, read with opendir and readdir so that every failure reaches the caller: a
// folder that cannot be read to its end is a failure, never a folder of fewer names.
#pragma once

#include <string>
#include <vector>

// The folder's names but "." and "..", in the order the system gives them; false with `error` set to the
// system's errno when the folder cannot be opened or read to its end. Memory that runs out while the
// names are kept throws std::bad_alloc, with the folder closed.
bool listFolder(const std::string &folder, std::vector<std::string> &names, int &error);
