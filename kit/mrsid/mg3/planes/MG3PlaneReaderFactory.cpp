/*
 * Chooses the reader class by the packet's layout; a missing stream, an unknown layout and
 * exhausted memory all give null, so the result alone does not tell them apart.
 */
#include "mg3/planes/MG3PlaneReaderFactory.h"

#include <new>

#include "mg3/planes/MG3DataFirstPlaneReader.h"
#include "mg3/planes/MG3InterleavedPlaneReader.h"
#include "mg3/planes/MG3RasterBlockPlaneReader.h"

namespace Quovane {

MG3FilePlaneReader *createPlaneReader(const MG3ImageInfo &info, const MG3PlanesetPacket &packet, QVIOStreamInf *stream,
                                      bool hasPlaneValues, bool keepOpen, bool useStreamBuffers) {
  if (!stream) return nullptr;
  try {
    switch (packet.getLayout()) {
      case MG3PlanesetPacket::kInterleaved:
        return new MG3InterleavedPlaneReader(info, packet, stream, hasPlaneValues, keepOpen, useStreamBuffers);
      case MG3PlanesetPacket::kDataFirst:
        return new MG3DataFirstPlaneReader(info, packet, stream, hasPlaneValues, keepOpen, useStreamBuffers);
      case MG3PlanesetPacket::kRasterBlock:
        return new MG3RasterBlockPlaneReader(info, packet, stream, hasPlaneValues, keepOpen);
      default:
        return nullptr;
    }
  } catch (const std::bad_alloc &) {
    // Only std::bad_alloc turns into null here; another exception from a reader's constructor
    // would pass on to the caller.
    return nullptr;
  }
}

}  // namespace Quovane
