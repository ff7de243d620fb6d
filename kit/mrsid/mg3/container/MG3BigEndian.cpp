/*
 * Moves values between a stream and memory, most significant byte first, through an eight-byte
 * buffer on the stack. The fixed-width calls and the doubles, which travel as their 64-bit
 * patterns, all end in readUInt or writeUInt, the two functions here that touch the stream.
 */
#include "mg3/container/MG3BigEndian.h"

#include <cstring>

#include "QVByteOrder.h"

namespace Quovane {
namespace MG3BigEndian {

bool readUInt(QVIOStreamInf &stream, unsigned width, uint64_t &out) {
  out = 0;
  // A width beyond the buffer is refused before the stream moves, with out already 0.
  if (width > 8) return false;
  uint8_t buffer[8];
  if (width != 0 && stream.read(buffer, width) != width) return false;
  out = getUint(buffer, width, true);
  return true;
}

namespace {

template <typename T>
bool readAs(QVIOStreamInf &stream, T &out) {
  uint64_t value;
  if (!readUInt(stream, sizeof(T), value)) return false;
  // Reached only after a full read; on failure out keeps its old value, where readUInt leaves 0.
  out = static_cast<T>(value);
  return true;
}

}  // namespace

bool readU8(QVIOStreamInf &stream, uint8_t &out) { return readAs(stream, out); }
bool readU16(QVIOStreamInf &stream, uint16_t &out) { return readAs(stream, out); }
bool readU32(QVIOStreamInf &stream, uint32_t &out) { return readAs(stream, out); }
bool readU64(QVIOStreamInf &stream, uint64_t &out) { return readAs(stream, out); }

bool readF64(QVIOStreamInf &stream, double &out) {
  uint64_t bits;
  if (!readU64(stream, bits)) return false;
  // The bits are copied, not converted: 0x3FF0000000000000 becomes 1.0.
  std::memcpy(&out, &bits, sizeof out);
  return true;
}

bool writeUInt(QVIOStreamInf &stream, unsigned width, uint64_t value) {
  if (width > 8) return false;
  uint8_t buffer[8];
  // Higher bytes are dropped without an error: 0x12345 at width 2 is stored as 23 45.
  putUint(buffer, value, width, true);
  return width == 0 || stream.write(buffer, width) == width;
}

bool writeU8(QVIOStreamInf &stream, uint8_t value) { return writeUInt(stream, 1, value); }
bool writeU16(QVIOStreamInf &stream, uint16_t value) { return writeUInt(stream, 2, value); }
bool writeU32(QVIOStreamInf &stream, uint32_t value) { return writeUInt(stream, 4, value); }
bool writeU64(QVIOStreamInf &stream, uint64_t value) { return writeUInt(stream, 8, value); }

bool writeF64(QVIOStreamInf &stream, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return writeU64(stream, bits);
}

}  // namespace MG3BigEndian
}  // namespace Quovane
