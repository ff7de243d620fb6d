// Loading a shared library (dlopen) and telling a load that ran out of memory from one that failed for
// another cause: the loader's words alone do not tell it, since an allocation of its own that fails can
// read as a file not found or lose the words that name the cause. One rule for the platform layer, the
// kit and the tool.
#pragma once

#include <dlfcn.h>

#include <cerrno>
#include <cstring>

namespace Posix {

// Whether a load that failed ran out of memory, from the errno that dlopen left (0 before the call: the
// loader gives back the errno it found, and leaves ENOMEM where an allocation of its own failed) and its
// message (dlerror, or null): one that names ENOMEM, or says that a library's segments could not be mapped
// and gives no other cause (the loader names the cause, "Operation not permitted" say, when there is one),
// which is how an exhausted address space shows.
inline bool loadRanOutOfMemory(int errorAfter, const char *message) {
  if (errorAfter == ENOMEM) return true;
  if (message == nullptr) return false;
  const char *const unmapped = "failed to map segment from shared object";
  const char *const noMemory = std::strerror(ENOMEM);
  const size_t length = std::strlen(message), named = std::strlen(noMemory);
  if (length >= named + 2 && std::strcmp(message + length - named, noMemory) == 0 &&
      std::strncmp(message + length - named - 2, ": ", 2) == 0)
    return true;
  const char *const at = std::strstr(message, unmapped);
  return at != nullptr && at[std::strlen(unmapped)] == 0;
}

// A failed load: whether it ran out of memory, and the loader's words (null when it gave none), valid
// until the next call of the loader.
struct LoadFailure {
  bool outOfMemory = false;
  const char *message = nullptr;
};

// dlopen; on failure, `failure` says why.
inline void *loadLibrary(const char *path, int flags, LoadFailure &failure) {
  errno = 0;
  void *library = dlopen(path, flags);
  if (library != nullptr) return library;
  const int error = errno;
  failure.message = dlerror();
  failure.outOfMemory = loadRanOutOfMemory(error, failure.message);
  return nullptr;
}

}  // namespace Posix
