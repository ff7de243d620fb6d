// The size estimate by which an MG3 image's plane index is kept whole in memory or read as needed:
// 8 bytes per (band, plane, subblock) and 3.4 bytes per band for every byte of plane data, plus 11814.
#pragma once

#include <cstdint>

#include "QVStatus.h"
#include "mg3/container/MG3ImageInfo.h"

namespace Quovane {

// The bytes the full plane index of the image would take with dataSize bytes of plane data.
// QV_STATUS_MG3_UNSUPPORTED_FORMAT for an image without bands. Estimates beyond the range saturate at
// its top.
QVStatusCode mg3EstimatePlaneIndexBytes(const MG3ImageInfo &info, uint64_t dataSize, uint64_t &bytes);
QVStatusCode mg3EstimatePlaneIndexBytes(const MG3ImageInfo &info, uint64_t dataSize, int64_t &bytes);

}  // namespace Quovane
