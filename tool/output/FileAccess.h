// What the system says about a path the tool is asked to read: the reason it cannot be read, which file
// it is (device and inode, after symlinks) and where a file of that name lies (its folder and name,
// whether it exists or not), so that two names of one file can be told apart.
#pragma once

#include <sys/types.h>

#include <string>

// Empty when the path names a regular file that can be opened for reading; otherwise the system's
// reason ("No such file or directory", "Permission denied", "Is a directory", ...) or the file's type
// ("it is a FIFO, not a regular file"). Nothing but a regular file is opened.
std::string unreadableReason(const std::string &path);

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity &other) const { return device == other.device && inode == other.inode; }
};

// False when the path names no file that exists now.
bool identityOf(const std::string &path, FileIdentity &identity);
bool identityOfDescriptor(int descriptor, FileIdentity &identity);

struct FilePlace {
  FileIdentity folder;
  std::string name;
  bool operator==(const FilePlace &other) const { return folder == other.folder && name == other.name; }
};

// False when the path's folder does not exist.
bool placeOf(const std::string &path, FilePlace &place);
