/*
 * Holds the raw bytes of a metadata packet, stored in the stream as a big-endian 32-bit length
 * followed by that many bytes. read fills the buffer and notes where the payload lies, write puts
 * out the same layout, and setData swaps the buffer without touching a stream.
 */
#include "mg3/MG3MetadataPacket.h"

#include <cstring>

#include "mg3/MG3BigEndian.h"
#include "mg3/MG3StreamRange.h"

namespace Quovane {

namespace {
const int64_t kLengthBytes = 4;
}

MG3MetadataPacket::MG3MetadataPacket(MG3PacketType *type)
    : MG3Packet(type), length_(0), positionKnown_(false), payloadPosition_(-1), payloadLength_(-1) {}

DBObject *MG3MetadataPacket::clone() const {
  MG3MetadataPacket *copy = create(getPacketType());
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

QVStatusCode MG3MetadataPacket::read(QVIOStreamInf &stream, int64_t payloadLength) {
  int64_t start, length;
  QVStatusCode status = MG3StreamRange::payload(stream, payloadLength, start, length);
  if (status != QV_STATUS_SUCCESS) return status;
  // Recorded before the bytes are read, so getPayloadRange can answer even when the rest of read
  // fails.
  positionKnown_ = true;
  payloadPosition_ = start;
  payloadLength_ = payloadLength;
  // A payload of 10 bytes leaves room for n up to 6.
  uint32_t n;
  if (!MG3BigEndian::readU32(stream, n)) return QV_STATUS_MG3_READ_FAILED;
  // n comes from the file; a length beyond the payload would read the next packets, or ask for 4 GiB.
  if (n > length - kLengthBytes) return QV_STATUS_MG3_INCONSISTENT_DATA;
  std::unique_ptr<uint8_t[]> data;
  if (n != 0) {
    data.reset(new (std::nothrow) uint8_t[n]);
    if (!data) return QV_STATUS_MG3_OUT_OF_MEMORY;
    if (stream.read(data.get(), n) != n) return QV_STATUS_MG3_READ_FAILED;
  }
  // Replaces the old contents after a full read, so a failed one leaves data_ and length_ as they
  // were.
  data_ = std::move(data);
  length_ = n;
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3MetadataPacket::write(QVIOStreamInf &stream) {
  const bool ok = MG3BigEndian::writeU32(stream, length_) && (length_ == 0 || stream.write(data_.get(), length_) == length_);
  return ok ? QV_STATUS_SUCCESS : QV_STATUS_MG3_WRITE_FAILED;
}

bool MG3MetadataPacket::equals(const MG3Packet &other) const {
  const MG3MetadataPacket *o = dynamic_cast<const MG3MetadataPacket *>(&other);
  return o && other.getTypeId() == 2 && o->length_ == length_ &&
         (length_ == 0 || std::memcmp(o->data_.get(), data_.get(), length_) == 0);
}

// Takes ownership: data must come from new[], and a null pointer goes with length 0.
void MG3MetadataPacket::setData(uint8_t *data, uint32_t length) {
  data_.reset(data);
  length_ = length;
}

bool MG3MetadataPacket::getPayloadRange(int64_t &position, int64_t &length) const {
  if (!positionKnown_) return false;
  position = payloadPosition_;
  length = payloadLength_;
  return true;
}

}  // namespace Quovane
