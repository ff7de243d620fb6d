// A system call that a signal interrupts (NFS, FUSE, FIFOs, terminals) has not failed: it is made again
// until it answers. One rule for every caller, so that no call site keeps a loop of its own.
#pragma once

#include <cerrno>
#include <unistd.h>

namespace Posix {

// Calls `call` again for as long as it answers -1 with errno EINTR; any other answer is returned as it is.
template <class Call>
auto retryInterrupted(Call call) -> decltype(call()) {
  for (;;) {
    auto answer = call();
    if (!(answer == -1 && errno == EINTR)) return answer;
  }
}

// Closes `fd`. Linux frees the descriptor even when close is interrupted, so EINTR counts as closed and is
// never retried (a retry could close a descriptor another thread has just been given).
inline int closeDescriptor(int fd) {
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return -1;
}

}  // namespace Posix
