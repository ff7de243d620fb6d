#include "mg3/planes/MG3PlaneDesc.h"

#include <cstring>
#include <new>

namespace Quovane {

void MG3PlaneDesc::clear() {
  if (flags & kOwned) delete[] data;
  data = nullptr;
  length = 0;
  value = 0;
  // The bits below 0x40 other than ownership belong to the caller and stay.
  flags &= 0x3F & ~kOwned;
}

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
  flags = static_cast<uint8_t>((other.flags & ~kOwned) | (bytes ? kOwned : 0));
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
