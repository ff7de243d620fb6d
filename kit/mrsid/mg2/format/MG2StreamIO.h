// Exact big-endian reads and writes on a kit stream for the generation-2 records: a short transfer
// is a failure whatever the stream's own error status says.
#pragma once

#include <cstdint>

#include "QVIOStreamInf.h"

namespace Quovane {
namespace MG2StreamIO {

bool readExact(QVIOStreamInf &stream, void *buffer, uint32_t count);
bool readUint32(QVIOStreamInf &stream, uint32_t &value);
bool writeExact(QVIOStreamInf &stream, const void *data, uint32_t count);
bool writeUint32(QVIOStreamInf &stream, uint32_t value);
// Reads count big-endian values into values.
bool readUint32s(QVIOStreamInf &stream, uint32_t *values, uint32_t count);
// Seeks to an absolute position; false when it cannot be reached.
bool seekTo(QVIOStreamInf &stream, uint64_t position);

}  // namespace MG2StreamIO
}  // namespace Quovane
