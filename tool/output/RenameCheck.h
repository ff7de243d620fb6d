// Whether a new file renamed over an existing one leaves its user what they had: renaming makes a new
// file under one name, of the user who writes it, without the old file's extended attributes, and is
// refused over a mount point.
#pragma once

#include <string>

// True when the file open on the descriptor, reached by the path, has this one name, is the user's own,
// carries no extended attributes (an access control list, say) and is no mount point (a file
// bind-mounted there, as a container's volume is). Its group and its folder are asked when the new file
// is made.
bool renameKeeps(int descriptor, const std::string &path);
