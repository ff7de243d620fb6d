/*
 * Keeps the payload of a packet as uninterpreted bytes, so that it can be read, cloned and
 * compared, though write answers that it is not implemented.
 */
#include "mg3/MG3UnknownPacket.h"

#include <cstring>

#include "mg3/MG3StreamRange.h"

namespace Quovane {

DBObject *MG3UnknownPacket::clone() const {
  MG3UnknownPacket *copy = create(getPacketType());
  if (!copy) return nullptr;
  if (length_ != 0) {
    copy->data_.reset(new (std::nothrow) uint8_t[length_]);
    if (!copy->data_) {
      delete copy;
      return nullptr;
    }
    std::memcpy(copy->data_.get(), data_.get(), length_);
  }
  copy->length_ = length_;
  return copy;
}

QVStatusCode MG3UnknownPacket::read(QVIOStreamInf &stream, int64_t payloadLength) {
  int64_t start, length, available;
  QVStatusCode status = MG3StreamRange::payload(stream, payloadLength, start, length);
  if (status == QV_STATUS_SUCCESS) status = MG3StreamRange::remaining(stream, available);
  if (status != QV_STATUS_SUCCESS) return status;
  // Sized by the file: refuse before allocating what the stream cannot hold.
  if (length > available || length > UINT32_MAX) return QV_STATUS_MG3_INCONSISTENT_DATA;
  std::unique_ptr<uint8_t[]> data;
  if (length != 0) {
    data.reset(new (std::nothrow) uint8_t[length]);
    if (!data) return QV_STATUS_MG3_OUT_OF_MEMORY;
    if (stream.read(data.get(), static_cast<uint32_t>(length)) != length) return QV_STATUS_MG3_READ_FAILED;
  }
  // Stored after a full read, so a failure above leaves the old contents in place.
  data_ = std::move(data);
  // The check above keeps this cast exact: a length of 2^32 + 5 would otherwise become 5.
  length_ = static_cast<uint32_t>(length);
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3UnknownPacket::write(QVIOStreamInf &) { return QV_STATUS_MG3_NOT_IMPLEMENTED; }

bool MG3UnknownPacket::equals(const MG3Packet &other) const {
  const MG3UnknownPacket *o = dynamic_cast<const MG3UnknownPacket *>(&other);
  // The type ids are compared too, as one class serves packets of different types. For empty
  // packets memcmp is skipped, since data_ may then be null.
  return o && other.getTypeId() == getTypeId() && o->length_ == length_ &&
         (length_ == 0 || std::memcmp(o->data_.get(), data_.get(), length_) == 0);
}

}  // namespace Quovane
