/*
 * Compares two records entry by entry, statuses before samples, and ends the process at the first
 * difference. A status mismatch is therefore reported ahead of any sample mismatch.
 */
#include "ReadRecord.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void differ(const char *what, size_t at, size_t count, unsigned serial, unsigned workers) {
  std::fprintf(stderr,
               "==%d==ERROR: the serial path and the workers read the input differently: %s %zu of %zu is %u on "
               "the serial path, %u on the workers\n",
               int(getpid()), what, at, count, serial, workers);
  std::abort();
}

}  // namespace

void expectAlike(const ReadRecord &serial, const ReadRecord &workers) {
  // Running to the longer list makes a reading that stopped early count as different: with 3
  // statuses against 2, step 2 is compared with ~0.
  const size_t steps = std::max(serial.statuses.size(), workers.statuses.size());
  for (size_t i = 0; i < steps; ++i) {
    // A step the other reading did not get to counts as its status ~0.
    const unsigned s = i < serial.statuses.size() ? serial.statuses[i] : ~0u;
    const unsigned w = i < workers.statuses.size() ? workers.statuses[i] : ~0u;
    if (s != w) differ("the status of step", i, steps, s, w);
  }
  const size_t bytes = std::max(serial.samples.size(), workers.samples.size());
  for (size_t i = 0; i < bytes; ++i) {
    // A sample is at most 255, so ~0 for a missing byte can never equal a real one.
    const unsigned s = i < serial.samples.size() ? serial.samples[i] : ~0u;
    const unsigned w = i < workers.samples.size() ? workers.samples[i] : ~0u;
    if (s != w) differ("sample byte", i, bytes, s, w);
  }
}
