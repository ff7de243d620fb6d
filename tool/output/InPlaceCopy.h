// Writes a file over in place with the bytes of another, for a file that must keep its every name,
// its owner, group, mode and attributes.
#pragma once

#include <sys/types.h>

#include <vector>

struct InPlaceCopy {
  // What the target holds afterwards: its old bytes, part of the new image over them, the whole new
  // image followed by the end of the old bytes (a cut that failed), or the new image.
  enum class Left { OldBytes, InPart, ImageAndOldEnd, Image };
  // 0, or the system's error.
  int error = 0;
  Left left = Left::OldBytes;
};

// Writes the first `size` bytes of `source` over `target` from its first byte, cuts the target to that
// length and syncs it to the disk, through `buffer`; the signals that end the process wait until that is
// done. No old byte is written over before the rest of the image has its place: the space the image
// needs is reserved first (a disk that is full fails with the target as it was), and the bytes past the
// target's old length are written before the old ones, and cut off again should that fail, so that
// where the file system reserves no space (NFS, many FUSE file systems) the target still stays as it
// was unless its old bytes themselves cannot be written over.
InPlaceCopy copyInPlace(int source, int target, off_t size, std::vector<char> &buffer);
