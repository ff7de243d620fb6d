// The files the process has open or mapped now, each under the name the system gives it, and those it
// was started with open, which are the caller's and not velim's own. Both are read from /proc: where it
// cannot be read, the question fails, for a file velim holds may then be any.
#pragma once

#include <string>
#include <vector>

#include "FileAccess.h"

struct ProcessFile {
  std::string path;
  FileIdentity identity;
};

class ProcessFiles {
 public:
  // Notes the files open now as the ones velim was started with; called once, before velim opens any.
  static void recordInherited();
  // The regular files open on a descriptor now, apart from those velim was started with and those of
  // the descriptors skipped; false with `error` set (e.g. "/proc/self/fd cannot be read: ...") when
  // they cannot all be known.
  static bool opened(std::vector<ProcessFile> &files, std::string &error, const std::vector<int> &skipped = {});
  // The files mapped into the process now (velim, its libraries, data it maps), each once, known by the
  // device and inode the system lists for the mapping (whatever its name: one that holds a newline, or
  // one deleted since), under the name the system shows; false with `error` set when the list cannot be
  // read.
  static bool mapped(std::vector<ProcessFile> &files, std::string &error);
};
