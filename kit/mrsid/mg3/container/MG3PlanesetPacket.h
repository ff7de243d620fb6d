// A Planeset packet (type 4): the 10-byte head of an image's coded bit planes (order code, layout,
// data size) and the stream position where the plane data begin. The planes themselves are read by the
// plane store.
#pragma once

#include "mg3/container/MG3Packet.h"

namespace Quovane {

class MG3PlanesetPacket : public MG3Packet {
 public:
  // The orders of the subblocks, and the layouts of their planes, that the head names; a new packet holds
  // neither.
  enum : int32_t { kNoOrder = 0, kPipeOrder = 1, kBandMajorOrder = 5 };
  enum : int32_t { kInterleaved = 0, kDataFirst = 2, kRasterBlock = 3, kNoLayout = 5 };

  explicit MG3PlanesetPacket(MG3PacketType *type)
      : MG3Packet(type), orderCode_(kNoOrder), layout_(kNoLayout), dataSize_(0), dataPosition_(0) {}
  static MG3PlanesetPacket *create(const MG3PacketType &type) { return createOver<MG3PlanesetPacket>(type); }

  // Keeps order code, layout and data size; the data position belongs to the packet that was read.
  DBObject *clone() const override;
  QVStatusCode read(QVIOStreamInf &stream, int64_t payloadLength) override;
  QVStatusCode write(QVIOStreamInf &stream) override;
  bool canWrite() const override { return false; }
  bool equals(const MG3Packet &other) const override;
  virtual QVStatusCode reservedOperation();

  int32_t getOrderCode() const { return orderCode_; }
  int32_t getLayout() const { return layout_; }
  uint64_t getDataSize() const { return dataSize_; }
  int64_t getDataPosition() const { return dataPosition_; }
  void setOrderCode(int32_t code) { orderCode_ = code; }
  void setLayout(int32_t layout) { layout_ = layout; }
  void setDataSize(uint64_t size) { dataSize_ = size; }

 private:
  int32_t orderCode_;
  int32_t layout_;
  uint64_t dataSize_;
  int64_t dataPosition_;
};

}  // namespace Quovane
