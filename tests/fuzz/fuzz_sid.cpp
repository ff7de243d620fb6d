// sidcodec: a MrSID file of either generation opened through the MrSID codec as the host opens it, over
// the kit's MrSID reader, with rows whole, of a region and sub-sampled.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "HostReading.h"
#include "MrSidFormatCodec.h"
#include "velimcore/DefaultFindFile.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  useResourceLibrary("sidcodecenu.dll");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = FuzzFiles::instance().write("image.sid", data, size);
  Velim::DefaultFindFile finder;
  MrSidFormatCodec codec;
  readAsTheHost(codec, finder, path);
  return 0;
}
