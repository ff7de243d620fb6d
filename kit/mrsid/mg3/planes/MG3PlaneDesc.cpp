/*
 * Fills, copies and serialises one plane record while tracking who frees its bytes. The kOwned bit
 * alone decides that: clear deletes the buffer only when it is set, and set, copy and read go
 * through clear before they store new contents. copy and read first build the new bytes outside
 * the record, so a failure leaves the old contents whole. write and read are counterparts and
 * share the length code below.
 */
#include "mg3/planes/MG3PlaneDesc.h"

#include <cstring>
#include <memory>
#include <new>

#include "QVIOStreamUtils.h"
#include "mg3/container/MG3BigEndian.h"

namespace Quovane {

void MG3PlaneDesc::clear() {
  if (flags & kOwned) delete[] data;
  data = nullptr;
  length = 0;
  value = 0;
  // The bits below 0x40 other than ownership belong to the caller and stay.
  flags &= 0x3F & ~kOwned;
}

// Since clear zeroes the value and flags is assigned afresh, setValue has to come after set, and
// bytes must not be the buffer this record already owns.
void MG3PlaneDesc::set(const uint8_t *bytes, uint32_t byteCount, bool owned, bool raw) {
  clear();
  data = bytes;
  length = byteCount;
  flags = static_cast<uint8_t>(kPresent | (owned ? kOwned : 0) | (raw ? kRaw : 0));
}

void MG3PlaneDesc::setValue(uint16_t planeValue) {
  value = planeValue;
  flags |= kValueRead;
}

QVStatusCode MG3PlaneDesc::copy(const MG3PlaneDesc &other) {
  if (&other == this) return QV_STATUS_SUCCESS;
  uint8_t *bytes = nullptr;
  if (other.length) {
    bytes = new (std::nothrow) uint8_t[other.length];
    if (!bytes) return QV_STATUS_MG3_OUT_OF_MEMORY;
    std::memcpy(bytes, other.data, other.length);
  }
  clear();
  data = bytes;
  length = other.length;
  value = other.value;
  // An empty source allocates nothing, so the copy then has null data and no kOwned bit.
  flags = static_cast<uint8_t>((other.flags & ~kOwned) | (bytes ? kOwned : 0));
  return QV_STATUS_SUCCESS;
}

namespace {

constexpr unsigned kMaxLengthBytes = 8;

bool writeLength(QVIOStreamInf &stream, uint32_t length) {
  do {
    // 300 goes out as 0xAC 0x02: the low seven bits 0x2C with the continuation bit, then 300 >> 7
    // = 2. Zero still takes one byte.
    const uint8_t group = static_cast<uint8_t>((length & 0x7F) | (length > 0x7F ? 0x80 : 0));
    if (!MG3BigEndian::writeU8(stream, group)) return false;
    length >>= 7;
  } while (length != 0);
  return true;
}

QVStatusCode readLength(QVIOStreamInf &stream, uint32_t &length) {
  uint64_t value = 0;
  for (unsigned i = 0; i < kMaxLengthBytes; ++i) {
    uint8_t group = 0;
    if (!MG3BigEndian::readU8(stream, group)) return QV_STATUS_MG3_READ_FAILED;
    // Eight groups shift by at most 49 bits, so the 64-bit value cannot overflow and the 32-bit
    // limit is tested before narrowing.
    value |= uint64_t(group & 0x7F) << (7 * i);
    if (!(group & 0x80)) {
      if (value > UINT32_MAX) return QV_STATUS_MG3_READ_FAILED;
      length = uint32_t(value);
      return QV_STATUS_SUCCESS;
    }
  }
  return QV_STATUS_MG3_READ_FAILED;
}

}  // namespace

QVStatusCode MG3PlaneDesc::write(QVIOStreamInf &stream, bool withSizes) const {
  // On the stream the kValueRead bit says that sizes follow, whether or not this record has a
  // value.
  const uint8_t flagByte = static_cast<uint8_t>((flags & ~(kOwned | kValueRead)) | (withSizes ? kValueRead : 0));
  if (!MG3BigEndian::writeU8(stream, flagByte)) return QV_STATUS_MG3_WRITE_FAILED;
  if (withSizes && (!writeLength(stream, length) || !MG3BigEndian::writeU16(stream, value)))
    return QV_STATUS_MG3_WRITE_FAILED;
  if (isPresent() && length != 0 && stream.write(data, length) != length) return QV_STATUS_MG3_WRITE_FAILED;
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3PlaneDesc::read(QVIOStreamInf &stream) {
  uint8_t flagByte = 0;
  if (!MG3BigEndian::readU8(stream, flagByte)) return QV_STATUS_MG3_READ_FAILED;
  // Stands when the stream carries no sizes, so the caller must leave the right length in the
  // record first.
  uint32_t count = length;
  uint16_t planeValue = 0;
  if (flagByte & kValueRead) {
    const QVStatusCode status = readLength(stream, count);
    if (status != QV_STATUS_SUCCESS) return status;
    if (!MG3BigEndian::readU16(stream, planeValue)) return QV_STATUS_MG3_READ_FAILED;
  }
  std::unique_ptr<uint8_t[]> bytes;
  if ((flagByte & kPresent) && count != 0) {
    // The length comes from the stream: it must hold that many bytes before any are allocated.
    const int64_t position = stream.tell();
    const int64_t size = QVIOStreamUtils::getSize(stream);
    if (position < 0 || size < position || uint64_t(size - position) < count) return QV_STATUS_MG3_READ_FAILED;
    bytes.reset(new (std::nothrow) uint8_t[count]);
    if (!bytes) return QV_STATUS_MG3_OUT_OF_MEMORY;
    if (stream.read(bytes.get(), count) != count) return QV_STATUS_MG3_READ_FAILED;
  }
  clear();
  flags = static_cast<uint8_t>(flagByte & ~kOwned);
  value = planeValue;
  if (flagByte & kPresent) {
    length = count;
    data = bytes.release();
    if (data) flags |= kOwned;
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
