// Writes a file over in place with the bytes of another, for a file that must keep its every name,
// its owner, group, mode and attributes.
#pragma once

#include <sys/types.h>

#include <vector>

struct InPlaceCopy {
  // 0, or the system's error.
  int error = 0;
  // Whether any byte of the target was written over: a failure then leaves it holding part of the
  // source's bytes.
  bool touched = false;
};

// Writes the first `size` bytes of `source` over `target` from its first byte and cuts the target to
// that length, through `buffer`. The space is reserved first, so that a disk that is full fails with the
// target as it was, and the signals that end the process wait until the write is done.
InPlaceCopy copyInPlace(int source, int target, off_t size, std::vector<char> &buffer);
