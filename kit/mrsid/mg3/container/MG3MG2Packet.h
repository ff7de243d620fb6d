// An MG2Image packet (type 7): a whole generation-2 image file embedded as the payload. Only the
// payload's range is kept; the image is read through a window of the container's stream.
#pragma once

#include "mg3/container/MG3Packet.h"

namespace Quovane {

class MG3MG2Packet : public MG3Packet {
 public:
  explicit MG3MG2Packet(MG3PacketType *type) : MG3Packet(type), dataStart_(0), dataEnd_(0) {}
  static MG3MG2Packet *create(const MG3PacketType &type) { return createOver<MG3MG2Packet>(type); }
  // Whether a payload of that length is too short for the magic and version bytes that every MrSID file
  // begins with: no image can be read from it.
  static bool holdsNoImage(int64_t payloadLength);

  DBObject *clone() const override;
  QVStatusCode read(QVIOStreamInf &stream, int64_t payloadLength) override;
  QVStatusCode write(QVIOStreamInf &stream) override;
  bool canWrite() const override { return false; }
  bool equals(const MG3Packet &other) const override;

  int64_t getDataStart() const { return dataStart_; }
  int64_t getDataEnd() const { return dataEnd_; }

 private:
  int64_t dataStart_;
  int64_t dataEnd_;
};

}  // namespace Quovane
