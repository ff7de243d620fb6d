#include "mg3/database/DBKeyTable.h"

#include <chrono>

namespace Quovane {

namespace {

// Spreads every bit of the word over all of it.
uint64_t mixed(uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

uint64_t dbKeyTableMultiplier() {
  // The clock and where the loader placed this library: neither can fail, and no file can know them.
  static const uint64_t multiplier = [] {
    static const char here = 0;
    const uint64_t now = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    return mixed(now ^ mixed(uint64_t(reinterpret_cast<uintptr_t>(&here)))) | 1;
  }();
  return multiplier;
}

}  // namespace Quovane
