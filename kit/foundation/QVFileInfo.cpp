/*
 * Turns file times into whole seconds, clamping before the unsigned subtraction could wrap.
 */
#include "QVFileInfo.h"

namespace Quovane {

uint64_t fileTimeToSeconds(uint64_t fileTime) {
  const uint64_t unixEpoch = 116444736000000000ULL;
  return fileTime <= unixEpoch ? 0 : (fileTime - unixEpoch) / 10000000ULL;
}

}  // namespace Quovane
