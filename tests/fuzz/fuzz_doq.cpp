// DOQ: a file (keyword header and pixels) opened through the DOQ codec as the host opens it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DoqFormatCodec.h"
#include "FuzzFiles.h"
#include "HostReading.h"
#include "velimcore/DefaultFindFile.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  useResourceLibrary("doqcodecenu.dll");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = FuzzFiles::instance().write("image.doq", data, size);
  Velim::DefaultFindFile finder;
  DoqFormatCodec codec;
  readAsTheHost(codec, finder, path);
  return 0;
}
