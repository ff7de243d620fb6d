// Big-endian integers and doubles on a kit stream, as every MG3 structure stores them. Each call
// answers false when the stream moved fewer bytes than the value needs.
#pragma once

#include <cstdint>

#include "QVIOStreamInf.h"

namespace Quovane {
namespace MG3BigEndian {

bool readU8(QVIOStreamInf &stream, uint8_t &out);
bool readU16(QVIOStreamInf &stream, uint16_t &out);
bool readU32(QVIOStreamInf &stream, uint32_t &out);
bool readU64(QVIOStreamInf &stream, uint64_t &out);
// A value of 0, 1, 2, 4 or 8 bytes, zero-extended; width 0 reads nothing and gives 0.
bool readUInt(QVIOStreamInf &stream, unsigned width, uint64_t &out);
bool readF64(QVIOStreamInf &stream, double &out);

bool writeU8(QVIOStreamInf &stream, uint8_t value);
bool writeU16(QVIOStreamInf &stream, uint16_t value);
bool writeU32(QVIOStreamInf &stream, uint32_t value);
bool writeU64(QVIOStreamInf &stream, uint64_t value);
// The low width bytes of value (width 0, 1, 2, 4 or 8).
bool writeUInt(QVIOStreamInf &stream, unsigned width, uint64_t value);
bool writeF64(QVIOStreamInf &stream, double value);

}  // namespace MG3BigEndian
}  // namespace Quovane
