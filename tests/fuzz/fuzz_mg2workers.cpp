// MrSID generation 2 on both paths: each input read as fuzz-mg2 reads it, once on the serial path and once
// on workers that are handed every group, the target stopping when the two differ in a status or a sample.
#include <cstddef>
#include <cstdint>
#include <string>

#include "BothPaths.h"
#include "FuzzFiles.h"
#include "KitReading.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  useGdalData();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = FuzzFiles::instance().write("image.sid", data, size);
  readOnBothPaths([&](ReadRecord &record) { readMG2File(path.c_str(), &record); });
  return 0;
}
