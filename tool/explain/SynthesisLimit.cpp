/*
 * Compares the levels each generation-3 image of a MrSID file has with those the MG3 decoder says
 * it decodes. synthesisLimit lets only sidcodec.so and a stream sniffed as generation 3 through to
 * fileSynthesisLimit, which asks mg3SynthesisLimit about each image and keeps the lowest stopping
 * level. A status other than success gives an empty limit, the same answer as for nothing unmade.
 * The stream is held by synthesisLimit, so it outlives the container reading it.
 */
#include "SynthesisLimit.h"

#include <memory>

#include "KitMemory.h"
#include "MrSIDImageReader.h"
#include "QVFilePath.h"
#include "QVIOStreamUtils.h"
#include "mg3/container/MG3FileSimpleContainer.h"
#include "mg3/container/MG3FileSimpleImageSource.h"
#include "mg3/container/MG3ImageDesc.h"
#include "mg3/decode/MG3DecoderTool.h"
#include "mg3/transform/Pipe.h"

using namespace Quovane;

namespace {

const char sidPlugin[] = "sidcodec.so";

struct StreamCloser {
  void operator()(QVIOStreamInf *stream) const { QVIOStreamUtils::closeAndDelete(stream); }
};

// One generation-3 image of the container, read as the MG3 reader reads it (its image source), but
// without its metadata and placement.
SynthesisLimit mg3SynthesisLimit(MG3FileSimpleContainer &container, int32_t imageId) {
  SynthesisLimit limit;
  MG3FileSimpleImageSource source(&container, uint32_t(imageId));
  if (KitMemory::checked(source.initialize()) != QV_STATUS_SUCCESS || !source.getImageInfo()) return limit;
  const uint8_t levels = source.getNumLevels();
  const MG3ImageInfo &info = *source.getImageInfo();
  // When level 0 itself is not decoded, firstUnmade stays 0 and the loop below lists every level,
  // full size included.
  if (MG3DecoderTool::decodesLevel(info, 0)) {
    const uint8_t decoded = MG3DecoderTool::decodedLevels(info, levels);
    if (decoded == levels) return limit;
    // Level 0 is full size, so with 5 levels of which 3 are decoded, firstUnmade is 4 and the
    // sizes of levels 4 and 5 are listed.
    limit.firstUnmade = decoded + 1;
  }
  for (int level = limit.firstUnmade; level <= levels; ++level) {
    uint32_t width = 0, height = 0;
    // A fresh limit drops the sizes gathered so far, since a partial list would make any() true.
    if (KitMemory::checked(source.getSizeAtLevel(level, width, height)) != QV_STATUS_SUCCESS) return SynthesisLimit();
    limit.unmadeSizes.push_back(std::to_string(height) + "," + std::to_string(width));
  }
  limit.why =
      "the MG3 decoder synthesises no level of fewer than " + std::to_string(Pipe::kLeastSide) + " rows or columns";
  return limit;
}

// The generation-3 image of the file whose decoder stops first: it stops every read of the file there.
SynthesisLimit fileSynthesisLimit(QVIOStreamInf &stream) {
  SynthesisLimit first;
  MG3FileSimpleContainer container(&stream, true);
  if (KitMemory::checked(container.open()) != QV_STATUS_SUCCESS || !container.getImageList()) return first;
  for (const MG3ImageDesc &image : *container.getImageList()) {
    if (image.kind != MG3ImageDesc::kMG3Image) continue;
    const SynthesisLimit limit = mg3SynthesisLimit(container, image.imageId);
    // The test of first.any() is needed because an empty limit also has firstUnmade 0, which no
    // image could go below. On a tie the earlier image stays.
    if (limit.any() && (!first.any() || limit.firstUnmade < first.firstUnmade)) first = limit;
  }
  return first;
}

}  // namespace

SynthesisLimit synthesisLimit(const std::string &pluginFile, const std::string &path) {
  if (pluginFile != sidPlugin) return SynthesisLimit();
  return KitMemory::guarded(SynthesisLimit(), [&] {
    QVStatusCode opened = QV_STATUS_SUCCESS;
    std::unique_ptr<QVIOStreamInf, StreamCloser> stream(QVIOStreamUtils::openForRead(QVFilePath(path.c_str()), opened));
    KitMemory::checked(opened);
    int generation = 0;
    if (!stream || KitMemory::checked(MrSIDImageReader::sniffStream(*stream, generation)) != QV_STATUS_SUCCESS ||
        generation != 3)
      return SynthesisLimit();
    return fileSynthesisLimit(*stream);
  });
}
