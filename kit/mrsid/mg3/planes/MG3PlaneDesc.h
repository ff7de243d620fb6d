// The record of one bit plane of one band of a subblock, as the plane store fills it for the subblock
// decoder: the coded bytes, the plane's 16-bit value, and whether it is present and raw. The bytes are
// either borrowed (from the plane reader's arena, valid until its next read) or owned by the record.
#pragma once

#include <cstdint>

#include "QVIOStreamInf.h"
#include "QVStatus.h"

namespace Quovane {

struct MG3PlaneDesc {
  enum Flag : uint8_t {
    kValueRead = 0x80,
    kPresent = 0x40,
    kOwned = 0x04,
    kRaw = 0x02,
  };

  const uint8_t *data = nullptr;
  uint32_t length = 0;
  uint16_t value = 0;
  uint8_t flags = 0;

  MG3PlaneDesc() = default;
  MG3PlaneDesc(const MG3PlaneDesc &) = delete;
  MG3PlaneDesc &operator=(const MG3PlaneDesc &) = delete;
  ~MG3PlaneDesc() { clear(); }

  bool isPresent() const { return flags & kPresent; }
  bool isRaw() const { return flags & kRaw; }
  bool hasValue() const { return flags & kValueRead; }

  // Frees owned bytes and forgets them (pointer, length, value, present, owned and value flags), so that a
  // record can be cleared and refilled any number of times.
  void clear();
  // Present, with the given bytes (taken over when owned is set; they must then come from new[]).
  void set(const uint8_t *bytes, uint32_t byteCount, bool owned, bool raw);
  void setValue(uint16_t planeValue);
  // Makes this record a copy of other with a buffer of its own; QV_STATUS_MG3_OUT_OF_MEMORY when it
  // cannot be allocated.
  QVStatusCode copy(const MG3PlaneDesc &other);

  // A stand-alone serialised form, which no planeset uses: a flag byte (the record's flags without the
  // owned flag, with the value flag exactly when sizes are written); with sizes, the length in 7-bit
  // groups, least significant first with bit 7 set in all but the last (at most eight bytes), and the
  // 16-bit value, big-endian; then, for a present plane, its bytes. QV_STATUS_MG3_WRITE_FAILED on a
  // short write.
  QVStatusCode write(QVIOStreamInf &stream, bool withSizes) const;
  // Reads that form into this record, which then owns the bytes read. Without sizes the length is the
  // one the record had before. QV_STATUS_MG3_READ_FAILED on a short read, for a length of more than
  // eight groups or 32 bits, or for more bytes than the stream holds; QV_STATUS_MG3_OUT_OF_MEMORY when
  // the bytes cannot be held.
  QVStatusCode read(QVIOStreamInf &stream);
};

}  // namespace Quovane
