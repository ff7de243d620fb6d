// MrSID generation 3: a file on a file stream, as the MrSID reader opens one: the container and its
// packets, each generation-3 image through the single-image reader (header, classical metadata,
// properties record, then the first strips decoded) and each embedded generation-2 image through its
// window, read as fuzz-mg2 reads a file.
#include <cstddef>
#include <cstdint>

#include "FuzzFiles.h"
#include "KitReading.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  useGdalData();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  readMG3File(FuzzFiles::instance().write("image.sid", data, size).c_str());
  return 0;
}
