// Makes the planeset reader of a planeset's layout.
#pragma once

#include "QVIOStreamInf.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/container/MG3PlanesetPacket.h"
#include "mg3/planes/MG3FilePlaneReader.h"

namespace Quovane {

// The reader of the planeset's layout (0 interleaved, 2 data-first, 3 raster-block) over the stream, which
// it then owns; null (the caller keeps the stream) for any other layout or when out of memory. Raster-block
// readers always use stream buffers.
MG3FilePlaneReader *createPlaneReader(const MG3ImageInfo &info, const MG3PlanesetPacket &packet, QVIOStreamInf *stream,
                                      bool hasPlaneValues, bool keepOpen, bool useStreamBuffers);

}  // namespace Quovane
