// The classical metadata block that MrSID files carry: parsed into a metadata database and turned into
// the image's geo placement, as the MrSID readers do with the block a file holds.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "KitReading.h"
#include "QVIODynamicMemStream.h"
#include "QVIOStreamUtils.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  useGdalData();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::unique_ptr<Quovane::QVIODynamicMemStream> stream(Quovane::QVIOStreamUtils::newMemoryStream());
  if (size > 0 && stream->write(data, static_cast<uint32_t>(size)) != size) return 0;
  stream->seek(0, Quovane::QV_SEEK_FROM_START);
  readClassicalMetadata(*stream);
  return 0;
}
