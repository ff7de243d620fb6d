// The file `velim read` writes. A regular file, new or existing, is written as a temporary file in its
// folder and renamed over it only once every byte is written and the file is closed, so that a failed
// read leaves no part-written file and an earlier file of that name as it was. A device, FIFO or
// terminal that exists under the name, a descriptor named by /dev/stdout, /dev/fd/N or /proc/self/fd/N
// that is no regular file (a pipe or socket too), and "-" (standard output), are written directly. A
// signal that ends the process while the temporary file is written removes it.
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
  // The file that writing would reach now (after symlinks); false when there is none yet.
  bool existingIdentity(FileIdentity &identity) const;
  // Where the file that writing would reach lies (after symlinks), whether it exists or not; false for
  // the standard output or another descriptor written directly, and when the folder does not exist.
  bool reachedPlace(FilePlace &place) const;
  // Creates the temporary file (or opens the direct target); false with error() set.
  bool open();
  bool write(const void *data, size_t size);
  // Writes what is buffered, closes and renames the temporary file over the path; false with error()
  // set, and the temporary file removed, when any of it fails.
  bool commit();
  bool failed() const { return !reason_.empty(); }
  // After a failure: the path and the system's reason, e.g. "cannot write out.pgm: No space left on device".
  std::string error() const { return "cannot write " + path_ + ": " + reason_; }

 private:
  bool isStandardOutput() const { return path_ == "-"; }
  bool flush();
  bool fail(int error);
  void discard();

  std::string path_;
  std::string temporary_;
  std::string destination_;
  int descriptor_ = -1;
  std::vector<char> buffer_;
  std::string reason_;
};
