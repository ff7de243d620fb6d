// The header of one MG3 packet in memory: its type nibble, the identifiers A, B, C and D and the version
// bytes, and where it was read. With -1 in type, A, B or C it serves as a query template ("any").
#pragma once

#include <cstdint>

#include "mg3/database/DBObjectType.h"

namespace Quovane {

class MG3PacketType : public DBObjectType {
 public:
  // The packet kinds that the type nibble names; a packet of none is kept as raw bytes.
  enum : int32_t { kNone = 0, kHeader = 1, kMetadata = 2, kIndex = 3, kPlaneset = 4, kContents = 6, kMG2Image = 7 };
  // In a query template: any type or identifier, and any version.
  static const int32_t kAny = -1;
  static const uint8_t kAnyVersion = 255;

  MG3PacketType();
  MG3PacketType(int32_t type, int32_t a, int32_t b, int32_t c, uint8_t versionMajor, uint8_t versionMinor);

  // Drops D, as every proxy's type does; keeps the position when it is known.
  DBObjectType *clone() const override;
  bool matches(const DBObjectType &other) const override;
  // The type nibble and C, the image index that the system's queries of one image ask for.
  bool indexKey(uint64_t &key) const override;
  QVStatusCode read(QVIOStreamInf &stream, int64_t &payloadLength) override;
  QVStatusCode parse(const uint8_t *bytes, size_t available, int64_t position, size_t &size,
                     int64_t &payloadLength) override;
  // The three zero bytes 00 00 00: type 0, no identifier, no version, a one-byte length of 0.
  size_t longestHeader() const override { return kLongestHeader; }
  bool isZeroHeader(int64_t payloadLength) const override;
  // Type, A, B, C and the version bytes; D takes no part, as a clone drops it.
  bool sameKey(const DBObjectType &other) const override;
  size_t keyHash() const override;
  // D, which no clone keeps.
  void clearUnkeptBytes(const uint8_t *header, size_t size, uint8_t *mask) const override;
  QVStatusCode patchLength(QVIOStreamInf &stream, int64_t lengthPosition, uint64_t payloadLength) const override;
  QVStatusCode write(QVIOStreamInf &stream, int64_t &lengthPosition) const override;

  // Query templates for every packet of that kind, and for the packet of that kind of one image (its
  // C), whatever the other identifiers and the version.
  static MG3PacketType ofKind(int32_t kind);
  static MG3PacketType ofImage(int32_t kind, int32_t imageIndex);

  // The byte count that write produces for this header.
  int64_t headerSizeAsWritten() const;
  // Bytes needed for a value: 0 for 0, 1 below 256, 2 below 65536, else 4 (and 8 from 2^32 on).
  static unsigned widthOf32(uint32_t value);
  static unsigned widthOf64(uint64_t value);
  // Orders by type, then A, B, C and D.
  bool operator<(const MG3PacketType &other) const;

  // The bytes of a header whose first two bytes these are, and the most any header takes.
  static size_t sizeOf(uint8_t byte0, uint8_t byte1);
  static constexpr size_t kLongestHeader = 2 + 4 + 4 + 4 + 4 + 2 + 8;

  int32_t getType() const { return type_; }
  int32_t getA() const { return a_; }
  int32_t getB() const { return b_; }
  int32_t getC() const { return c_; }
  int32_t getD() const { return d_; }
  void setD(int32_t d) { d_ = d; }
  uint8_t getVersionMajor() const { return versionMajor_; }
  uint8_t getVersionMinor() const { return versionMinor_; }
  bool isPositionKnown() const { return positionKnown_; }
  int64_t getHeaderStart() const { return headerStart_; }
  int64_t getHeaderSize() const { return headerSize_; }

 private:
  // Identifiers are written by value; a negative one takes all four bytes.
  static unsigned identifierWidth(int32_t value);

  int32_t type_;
  uint8_t versionMajor_, versionMinor_;
  int32_t a_, b_, c_, d_;
  bool positionKnown_;
  int64_t headerStart_;
  int64_t headerSize_;
};

}  // namespace Quovane
