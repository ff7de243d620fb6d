// MrSID generation 2: a file on a file stream, as the MrSID reader opens one: the block index, every block
// and code block, and the metadata block (see readMG2File for where the strip decode joins).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "KitReading.h"
#include "QVIOFileStream.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  useGdalData();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = FuzzFiles::instance().write("image.sid", data, size);
  Quovane::QVIOFileStream stream;
  if (stream.initialize(path.c_str(), "rb") != Quovane::QV_STATUS_SUCCESS ||
      stream.open() != Quovane::QV_STATUS_SUCCESS)
    return 0;
  readMG2File(stream);
  return 0;
}
