#include "StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {
bool closed[3] = {false, false, false};
}  // namespace

bool StandardDescriptors::secure() {
  for (int descriptor = 0; descriptor < 3; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    closed[descriptor] = true;
    // The lowest free number is this one, the ones below it being open.
    if (open("/dev/null", O_RDWR) != descriptor) return false;
  }
  return true;
}

bool StandardDescriptors::closedAtStart(int descriptor) {
  return descriptor >= 0 && descriptor < 3 && closed[descriptor];
}
