// Reading big-endian values from a stream: single values, arrays and NUL-terminated texts. Short
// reads are reported by the results, and so are allocations that fail: where `outOfMemory` is given,
// it says which of the two made a result null.
#pragma once

#include <cstdint>

#include "QVIOStreamInf.h"

namespace Quovane {

// Each is true when all the value's bytes were read; the value is converted in any case.
bool readBigEndianUint8(QVIOStreamInf &stream, uint8_t &value);
bool readBigEndianUint16(QVIOStreamInf &stream, uint16_t &value);
bool readBigEndianUint32(QVIOStreamInf &stream, uint32_t &value);
bool readBigEndianUint64(QVIOStreamInf &stream, uint64_t &value);
bool readBigEndianSint8(QVIOStreamInf &stream, int8_t &value);
bool readBigEndianSint16(QVIOStreamInf &stream, int16_t &value);
bool readBigEndianSint32(QVIOStreamInf &stream, int32_t &value);
bool readBigEndianSint64(QVIOStreamInf &stream, int64_t &value);
bool readBigEndianFloat32(QVIOStreamInf &stream, float &value);
bool readBigEndianFloat64(QVIOStreamInf &stream, double &value);

// `count` values of valueSize bytes (1, 2, 4 or 8) in host order, in a new block (free it with free);
// null on a short read, an unknown size or when it cannot be allocated. The block grows only as the
// stream delivers data, so a count read from a file cannot allocate beyond what the stream holds.
void *readBigEndianArray(QVIOStreamInf &stream, uint32_t count, uint32_t valueSize, bool *outOfMemory = nullptr);
// The bytes up to and including a 0 byte, as a new text (free); null on a short read or when it cannot
// be allocated.
char *readNulTerminatedString(QVIOStreamInf &stream, bool *outOfMemory = nullptr);
// `count` texts in a new array (free each text, then the array); null when any text fails or the array
// cannot be allocated, the texts read so far freed.
char **readNulTerminatedStrings(QVIOStreamInf &stream, uint32_t count, bool *outOfMemory = nullptr);
void freeNulTerminatedStrings(char **texts, uint32_t count);

}  // namespace Quovane
