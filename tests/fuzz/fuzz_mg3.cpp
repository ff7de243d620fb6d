// MrSID generation 3: a file on a file stream, as the MrSID reader opens one: the container and its
// packets, each generation-3 image through the single-image reader (header, classical metadata,
// properties record, then the first strips decoded) and each embedded generation-2 image through its
// window, read as fuzz-mg2 reads a file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzFiles.h"
#include "KitReading.h"
#include "QVIOFileStream.h"
#include "mg3/container/MG3FileSimpleContainer.h"

using namespace Quovane;

namespace {

// Enough to reach every reader a container has; more only repeats them.
const int kImages = 4;

void readEmbeddedMG2Image(MG3FileSimpleContainer &container, int32_t id) {
  QVIOStreamInf *window = nullptr;
  if (container.getMG2ImageStream(id, window) != QV_STATUS_SUCCESS) return;
  std::unique_ptr<QVIOStreamInf> owned(window);
  readMG2Image(*owned);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  useGdalData();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = FuzzFiles::instance().write("image.sid", data, size);
  QVIOFileStream stream;
  if (stream.initialize(path.c_str(), "rb") != QV_STATUS_SUCCESS) return 0;
  MG3FileSimpleContainer container(&stream, false);
  if (container.open() != QV_STATUS_SUCCESS) return 0;
  int images = 0;
  for (const MG3ImageDesc &image : *container.getImageList()) {
    if (++images > kImages) break;
    if (image.kind == MG3ImageDesc::kMG3Image) readMG3Image(container, static_cast<uint32_t>(image.imageId));
    if (image.kind == MG3ImageDesc::kMG2Image) readEmbeddedMG2Image(container, image.imageId);
  }
  return 0;
}
