// The file `velim read` writes. "-" and the names of a descriptor (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N and any name that leads to one of them) stand for descriptor N as velim was started
// with it, looked at when the object is made, before velim opens anything: whatever it leads to is
// written through it, appending where it was opened to append, and one that was not open is refused. A
// device, FIFO or terminal that exists under another name is written directly. Any other file, new or
// existing, is written as a temporary file in its folder and renamed over it only once every byte is
// written and the file is closed, so that a failed read leaves no part-written file and an earlier file
// of that name as it was. A signal that ends the process while the temporary file is written removes it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "FileAccess.h"

class OutputFile {
 public:
  explicit OutputFile(std::string path);
  // Removes the temporary file unless commit succeeded.
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  const std::string &path() const { return path_; }
  // The path, or "the standard output" for "-".
  std::string name() const;
  // The file that writing would reach now (through the descriptor, or by name after symlinks); false
  // when there is none yet.
  bool existingIdentity(FileIdentity &identity) const;
  // Where the file that writing would reach by name lies (after symlinks), whether it exists or not;
  // false for a descriptor, and when the folder does not exist.
  bool reachedPlace(FilePlace &place) const;
  // Creates the temporary file (or takes the descriptor or the direct target); false with error() set.
  bool open();
  // After open: whether a temporary file is written, to take OUT's name at commit (rather than the
  // bytes going straight to the file OUT reaches).
  bool renamesAtCommit() const { return !temporary_.empty(); }
  bool write(const void *data, size_t size);
  // Writes what is buffered, closes and renames the temporary file over the path; false with error()
  // set, and the temporary file removed, when any of it fails.
  bool commit();
  bool failed() const { return !reason_.empty(); }
  // After a failure: the name and the system's reason, e.g. "cannot write out.pgm: No space left on device".
  std::string error() const { return "cannot write " + name() + ": " + reason_; }

 private:
  bool flush();
  bool fail(int error);
  void discard();

  std::string path_;
  // A copy of the descriptor that the path names, made when the object is made; -1 when it names none
  // or once open() has taken it.
  int named_ = -1;
  // Why the path cannot be written, found when the object was made; 0 when nothing was found.
  int namingError_ = 0;
  // The file written by name: the path after symlinks.
  std::string destination_;
  std::string temporary_;
  int descriptor_ = -1;
  std::vector<char> buffer_;
  std::string reason_;
};
