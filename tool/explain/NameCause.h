// Whether the codecs can be handed a file's name as it is. They take names as UTF-16 text, and the
// platform layer under them reads a leading letter and colon as a Windows drive and '\' as a folder
// separator, so that such a name opens another file or none, and the file seems not to be theirs.
#pragma once

#include <string>

// Why the codecs would not open the file under this name ("the codecs read \ in a name as a folder
// separator, so they would open a/b.doq: ..."); empty for a name they take as it is.
std::string nameCause(const std::string &path);
// Why the plug-ins of that folder would not find their language resource library beside them, when the
// folder's name is one they read as another ("the plug-ins read \ in their folder's name as a folder
// separator, ..."); empty for a name they take as it is.
std::string pluginFolderCause(const std::string &folder);
