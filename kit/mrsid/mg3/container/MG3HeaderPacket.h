// A Header packet (type 1): the 64-bit flag word, the image information and, with flag bit 15, the
// crop region of one MG3 image.
#pragma once

#include "mg3/container/MG3HeaderRefusal.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/container/MG3Packet.h"

namespace Quovane {

class MG3HeaderPacket : public MG3Packet {
 public:
  static const uint64_t kFlagPlaneValues = uint64_t(1) << 2;
  static const uint64_t kFlagCrop = uint64_t(1) << 15;
  static const uint64_t kFlagBit16 = uint64_t(1) << 16;
  static const uint64_t kFlagWidening = uint64_t(1) << 17;
  // Bits 0, 6, 8 to 14 and 18 to 63: a packet with any of them is refused before the information.
  static const uint64_t kRejectedFlags = 0xFFFFFFFFFFFC7F41ull;

  explicit MG3HeaderPacket(MG3PacketType *type);
  ~MG3HeaderPacket() override;
  static MG3HeaderPacket *create(const MG3PacketType &type) { return createOver<MG3HeaderPacket>(type); }

  // Whether a payload of that length is too short for the head, whatever its bytes: its read fails.
  static bool refusesLength(int64_t payloadLength);

  DBObject *clone() const override;
  QVStatusCode read(QVIOStreamInf &stream, int64_t payloadLength) override;
  // The same, saying why the packet is refused.
  QVStatusCode read(QVIOStreamInf &stream, int64_t payloadLength, MG3HeaderRefusal &why);
  QVStatusCode write(QVIOStreamInf &stream) override;
  bool equals(const MG3Packet &other) const override;

  // Stores the information (owned when owns is set); sets flag bit 15 when it has a crop region.
  void setImageInfo(MG3ImageInfo *info, bool owns);
  const MG3ImageInfo *getImageInfo() const { return info_; }
  MG3ImageInfo *getImageInfo() { return info_; }
  void setWidening(bool widening);
  bool isWidening() const { return widening_; }
  bool getBit16() const { return testFlag(16); }
  void setBit16(bool on) { on ? setFlag(16) : clearFlag(16); }
  bool testFlag(unsigned bit) const { return bit < 64 && (flags_ >> bit) & 1; }
  void setFlag(unsigned bit) {
    if (bit < 64) flags_ |= uint64_t(1) << bit;
  }
  void clearFlag(unsigned bit) {
    if (bit < 64) flags_ &= ~(uint64_t(1) << bit);
  }
  uint64_t getFlags() const { return flags_; }

 private:
  void releaseInfo();

  MG3ImageInfo *info_;
  bool ownsInfo_;
  bool widening_;
  uint64_t flags_;
};

}  // namespace Quovane
