// What the system says about a path the tool is asked to read: the reason it cannot be read, which file
// it is (device and inode, after symlinks), where a file of that name lies (its folder and name, after
// symlinks, whether it exists or not), so that two names of one file can be told apart.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

// Empty when the path names a regular file that can be opened for reading; otherwise the system's
// reason ("No such file or directory", "Permission denied", "Is a directory", ...) or the file's type
// ("it is a FIFO, not a regular file"). Nothing but a regular file is opened.
std::string unreadableReason(const std::string &path);

// Why the path names no file the tool takes for one to read or load: "it is a FIFO, not a regular
// file", say, or the system's reason for a folder ("Is a directory"); empty for a regular file and for
// a name where none is (after symlinks). Nothing is opened.
std::string notRegularReason(const std::string &path);

// Whether lstat's or stat's error says that no file has the name (rather than that it cannot tell).
bool namesNoFile(int error);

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

// Where a file opened under the path lies or would be made: the place of the last name of its chain of
// symbolic links, which need not exist. False when the folder does not exist, or the chain loops.
bool placeOf(const std::string &path, FilePlace &place);

// The name the path leads to through its chain of symbolic links, the last of which need not exist;
// false with `error` set when the chain loops, or a link cannot be read, or a name on the way cannot be
// looked at for another reason than that it is not there. The walk ends early at the first
// name on the way for which `stop`, when given, answers true; `reached` is then that name.
bool followLinks(const std::string &path, std::string &reached, int &error,
                 const std::function<bool(const std::filesystem::path &)> &stop = nullptr);
