// Whether memory ran out during a codec call that failed. The host interface answers only failure
// (false, null, 0 rows), but the allocators set errno to ENOMEM when they fail, and nothing the codecs
// do after such a failure sets it back: a watch made just before the call tells what it met.
#pragma once

#include <cerrno>

class MemoryWatch {
 public:
  MemoryWatch() { errno = 0; }
  bool ranOut() const { return errno == ENOMEM; }
};
