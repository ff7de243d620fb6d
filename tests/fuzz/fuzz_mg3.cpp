// MrSID generation 3: a file on a file stream, as the MrSID reader opens one: the container and its
// packets, an image source per generation-3 image, each embedded generation-2 image through its window
// (opened and decoded as fuzz-mg2 does), and each image's classical metadata block.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzFiles.h"
#include "KitReading.h"
#include "QVIOFileStream.h"
#include "mg3/container/MG3ContainerMetadata.h"
#include "mg3/container/MG3FileSimpleContainer.h"
#include "mg3/container/MG3FileSimpleImageSource.h"
#include "mg3/container/MG3MemoryStream.h"

using namespace Quovane;

namespace {

// Enough to reach every reader a container has; more only repeats them.
const int kImages = 4;
const int32_t kClassicalBlock = 1;

void readMG3Image(MG3FileSimpleContainer &container, int32_t id) {
  MG3FileSimpleImageSource source(&container, static_cast<uint32_t>(id));
  if (source.initialize() != QV_STATUS_SUCCESS) return;
  for (int32_t level = -1; level <= int32_t(source.getNumLevels()) + 1; ++level) {
    uint32_t width, height;
    MG3Rect mapped;
    if (source.getSizeAtLevel(level, width, height) == QV_STATUS_SUCCESS)
      source.mapRegion(MG3Rect(0, 0, int32_t(width) - 1, int32_t(height) - 1), level, mapped);
  }
  // The decode joins here once the generation-3 engine exists: decode the first strips at level 0 and at
  // the coarsest level through the decoder built over this source.
}

void readEmbeddedMG2Image(MG3FileSimpleContainer &container, int32_t id) {
  QVIOStreamInf *window = nullptr;
  if (container.getMG2ImageStream(id, window) != QV_STATUS_SUCCESS) return;
  std::unique_ptr<QVIOStreamInf> owned(window);
  readMG2Image(*owned);
}

void readImageMetadata(MG3Container &container, int32_t id) {
  MG3ContainerMetadata *metadata = container.getMetadataAccess();
  const MG3MetadataDesc block(kClassicalBlock, 0, id);
  if (metadata == nullptr || !metadata->hasMetadata(block)) return;
  std::unique_ptr<QVIOStreamInf> memory(mg3NewMemoryStream());
  if (memory && metadata->readMetadata(block, *memory) == QV_STATUS_SUCCESS &&
      memory->seek(0, QV_SEEK_FROM_START) == QV_STATUS_SUCCESS)
    readClassicalMetadata(*memory);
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
    if (image.kind == MG3ImageDesc::kMG3Image) readMG3Image(container, image.imageId);
    if (image.kind == MG3ImageDesc::kMG2Image) readEmbeddedMG2Image(container, image.imageId);
    readImageMetadata(container, image.imageId);
  }
  return 0;
}
