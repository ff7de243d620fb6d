// MrSID generation 2: a file opened by the generation-2 image reader as the MrSID reader opens one:
// header, metadata block and geo placement, every block and code block of the index, and the first strips
// of the corner and of the coarsest level.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "KitReading.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  useGdalData();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  readMG2File(FuzzFiles::instance().write("image.sid", data, size).c_str());
  return 0;
}
