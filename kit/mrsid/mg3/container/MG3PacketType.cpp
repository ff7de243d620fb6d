/*
 * Converts MG3 packet headers between their variable-length bytes and fields, and lets the same
 * object act as a query template and as a lookup key. Reading takes two bytes, derives the full
 * size from them with sizeOf and hands the whole header to parse. Writing happens in two steps:
 * write puts a placeholder in the length field and reports its position, and patchLength fills in
 * the real length once it is known. Matching, key comparison and ordering each look at a different
 * set of fields, so they are not interchangeable.
 */
#include "mg3/container/MG3PacketType.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <tuple>

#include "mg3/container/MG3BigEndian.h"

namespace Quovane {

namespace {

// Indexed by the two-bit codes in the second header byte: the top two bits for A, the next two for
// B.
const unsigned kIdentifierWidths[4] = {0, 1, 2, 4};
// Indexed by the lowest two bits of the second header byte.
const unsigned kLengthWidths[4] = {1, 2, 4, 8};
const uint8_t kVersionBit = 0x40;
// Together with the type nibble and the version bit this covers the whole first byte.
const uint8_t kReservedBits = 0xB0;
const uint8_t kHasD = 0x08;
const uint8_t kHasC = 0x04;
// What write puts in the length field until patchLength replaces it.
const uint64_t kLengthPlaceholder = 0x00000000FFFFFFFFull;

bool fieldMatches(int32_t a, int32_t b) { return a == MG3PacketType::kAny || b == MG3PacketType::kAny || a == b; }

// The inverse of kIdentifierWidths: 0, 1 and 2 are their own codes, and 4 bytes has code 3.
unsigned widthCode(unsigned width) { return width == 4 ? 3 : width; }

}  // namespace

MG3PacketType::MG3PacketType() : MG3PacketType(0, 0, 0, 0, 0, 0) {}

MG3PacketType MG3PacketType::ofKind(int32_t kind) { return ofImage(kind, kAny); }

MG3PacketType MG3PacketType::ofImage(int32_t kind, int32_t imageIndex) {
  return MG3PacketType(kind, kAny, kAny, imageIndex, kAnyVersion, kAnyVersion);
}

MG3PacketType::MG3PacketType(int32_t type, int32_t a, int32_t b, int32_t c, uint8_t versionMajor, uint8_t versionMinor)
    : type_(type),
      versionMajor_(versionMajor),
      versionMinor_(versionMinor),
      a_(a),
      b_(b),
      c_(c),
      d_(0),
      positionKnown_(false),
      headerStart_(0),
      headerSize_(0) {}

DBObjectType *MG3PacketType::clone() const {
  MG3PacketType *copy = new (std::nothrow) MG3PacketType(type_, a_, b_, c_, versionMajor_, versionMinor_);
  if (copy && positionKnown_) {
    copy->positionKnown_ = true;
    copy->headerStart_ = headerStart_;
    copy->headerSize_ = headerSize_;
  }
  return copy;
}

// The wildcard works on either side. The version bytes and D are not compared, so packets that
// differ only in those match the same template.
bool MG3PacketType::matches(const DBObjectType &other) const {
  const MG3PacketType *o = dynamic_cast<const MG3PacketType *>(&other);
  return o && fieldMatches(type_, o->type_) && fieldMatches(a_, o->a_) && fieldMatches(b_, o->b_) &&
         fieldMatches(c_, o->c_);
}

// Type 2 with C = 5 gives 0x0000000200000005. A wildcard in either field has no single key, hence
// false. A and B are not in the key, so objects with equal keys can still fail matches.
bool MG3PacketType::indexKey(uint64_t &key) const {
  if (type_ == kAny || c_ == kAny) return false;
  key = uint64_t(uint32_t(type_)) << 32 | uint32_t(c_);
  return true;
}

QVStatusCode MG3PacketType::read(QVIOStreamInf &stream, int64_t &payloadLength) {
  positionKnown_ = true;
  headerStart_ = stream.tell();
  if (headerStart_ < 0) return QV_STATUS_MG3_READ_FAILED;
  // The first two bytes say how long the rest is.
  uint8_t bytes[kLongestHeader];
  if (stream.read(bytes, 2) != 2) return QV_STATUS_MG3_READ_FAILED;
  // The size is at least 3, since the length field takes one byte or more, and at most
  // kLongestHeader, so the rest fits the buffer.
  const size_t size = sizeOf(bytes[0], bytes[1]);
  if (stream.read(bytes + 2, uint32_t(size - 2)) != size - 2) return QV_STATUS_MG3_READ_FAILED;
  size_t parsed;
  const QVStatusCode status = parse(bytes, size, headerStart_, parsed, payloadLength);
  return stream.tell() < 0 ? QV_STATUS_MG3_READ_FAILED : status;
}

// For the bytes 0x42 0x57, A and B take 1 byte each, D is absent, C takes 4, the version 2 and the
// length 8: with the two leading bytes, 18.
size_t MG3PacketType::sizeOf(uint8_t byte0, uint8_t byte1) {
  return 2 + kIdentifierWidths[byte1 >> 6] + kIdentifierWidths[(byte1 >> 4) & 3] + ((byte1 & kHasD) ? 4 : 0) +
         ((byte1 & kHasC) ? 4 : 0) + ((byte0 & kVersionBit) ? 2 : 0) + kLengthWidths[byte1 & 3];
}

QVStatusCode MG3PacketType::parse(const uint8_t *bytes, size_t available, int64_t position, size_t &size,
                                  int64_t &payloadLength) {
  positionKnown_ = true;
  headerStart_ = position;
  if (available < 2) return QV_STATUS_MG3_READ_FAILED;
  const uint8_t byte0 = bytes[0], byte1 = bytes[1];
  // Set before the check below, so a caller with too few bytes learns how many the header needs.
  size = sizeOf(byte0, byte1);
  if (available < size) return QV_STATUS_MG3_READ_FAILED;
  const uint8_t *at = bytes + 2;
  // Reads big-endian and moves on, so 01 2C gives 300. A width of 0 yields 0 and consumes nothing,
  // which is how absent fields become zero. The calls below must therefore keep the order of the
  // bytes, where D comes before C.
  const auto field = [&at](unsigned width) {
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) value = value << 8 | *at++;
    return value;
  };
  type_ = byte0 & 0x0F;
  a_ = static_cast<int32_t>(field(kIdentifierWidths[byte1 >> 6]));
  b_ = static_cast<int32_t>(field(kIdentifierWidths[(byte1 >> 4) & 3]));
  d_ = static_cast<int32_t>(field((byte1 & kHasD) ? 4 : 0));
  c_ = static_cast<int32_t>(field((byte1 & kHasC) ? 4 : 0));
  const bool hasVersion = (byte0 & kVersionBit) != 0;
  versionMajor_ = static_cast<uint8_t>(field(hasVersion ? 1 : 0));
  versionMinor_ = static_cast<uint8_t>(field(hasVersion ? 1 : 0));
  payloadLength = static_cast<int64_t>(field(kLengthWidths[byte1 & 3]));
  headerSize_ = static_cast<int64_t>(size);
  // Reserved bits are refused only after all fields are filled in, so the size and payload length
  // are set even with this status.
  return (byte0 & kReservedBits) ? QV_STATUS_MG3_UNSUPPORTED_FORMAT : QV_STATUS_SUCCESS;
}

bool MG3PacketType::isZeroHeader(int64_t payloadLength) const {
  // With the reserved bits refused, a header of three bytes and type 0 is 00 00 and a one-byte length.
  return positionKnown_ && type_ == kNone && headerSize_ == 3 && payloadLength == 0;
}

bool MG3PacketType::sameKey(const DBObjectType &other) const {
  const MG3PacketType *o = dynamic_cast<const MG3PacketType *>(&other);
  return o && std::tie(type_, a_, b_, c_, versionMajor_, versionMinor_) ==
                  std::tie(o->type_, o->a_, o->b_, o->c_, o->versionMajor_, o->versionMinor_);
}

// Hashes the fields that sameKey compares and no others; a field added here but not there would
// give equal keys different hashes. The last step folds high bits into the low ones.
size_t MG3PacketType::keyHash() const {
  uint64_t h = uint64_t(uint32_t(type_)) << 16 | uint64_t(versionMajor_) << 8 | versionMinor_;
  for (const int32_t field : {a_, b_, c_}) h = (h ^ uint32_t(field)) * 0x100000001B3ull;
  return size_t(h ^ (h >> 29));
}

void MG3PacketType::clearUnkeptBytes(const uint8_t *header, size_t size, uint8_t *mask) const {
  // With a second byte of 0x58, A and B take one byte each, so D starts at 2 + 1 + 1 = 4 and mask
  // bytes 4 to 7 are cleared.
  if (size < 2 || !(header[1] & kHasD)) return;
  // D follows A and B.
  const size_t at = 2 + kIdentifierWidths[header[1] >> 6] + kIdentifierWidths[(header[1] >> 4) & 3];
  if (at + 4 <= size) std::memset(mask + at, 0, 4);
}

QVStatusCode MG3PacketType::patchLength(QVIOStreamInf &stream, int64_t lengthPosition, uint64_t payloadLength) const {
  const int64_t here = stream.tell();
  if (here < 0) return QV_STATUS_MG3_STREAM_UNAVAILABLE;
  QVStatusCode status = stream.seek(lengthPosition, QV_SEEK_FROM_START);
  if (status != QV_STATUS_SUCCESS) return status;
  // A failed patch would leave the placeholder in the file, which then reads as a wrong length.
  const bool written = MG3BigEndian::writeU64(stream, payloadLength);
  // The stream goes back to where it was even when the write failed, and the write failure is then
  // reported ahead of the seek's status.
  status = stream.seek(here, QV_SEEK_FROM_START);
  if (!written) return QV_STATUS_MG3_WRITE_FAILED;
  return status;
}

unsigned MG3PacketType::identifierWidth(int32_t value) {
  return value < 0 ? 4 : widthOf32(static_cast<uint32_t>(value));
}

QVStatusCode MG3PacketType::write(QVIOStreamInf &stream, int64_t &lengthPosition) const {
  // A type outside the nibble would set reserved bits, and the file could not be read back.
  if (type_ < 0 || type_ > 15) return QV_STATUS_MG3_WRITE_FAILED;
  // Version 0.0 is left out, as parse gives zeros for an absent version.
  const bool hasVersion = versionMajor_ != 0 || versionMinor_ != 0;
  const unsigned wa = identifierWidth(a_), wb = identifierWidth(b_);
  const uint8_t byte0 = static_cast<uint8_t>(type_ | (hasVersion ? kVersionBit : 0));
  // The final 3 selects an eight-byte length, which patchLength relies on. Type 4 with A = 300, B
  // = 0, C = 2 and version 0.1 gives the bytes 0x44 0x87.
  const uint8_t byte1 =
      static_cast<uint8_t>((widthCode(wa) << 6) | (widthCode(wb) << 4) | (d_ ? kHasD : 0) | (c_ ? kHasC : 0) | 3);
  bool ok = MG3BigEndian::writeU8(stream, byte0) && MG3BigEndian::writeU8(stream, byte1) &&
            MG3BigEndian::writeUInt(stream, wa, static_cast<uint32_t>(a_)) &&
            MG3BigEndian::writeUInt(stream, wb, static_cast<uint32_t>(b_));
  if (ok && d_) ok = MG3BigEndian::writeU32(stream, static_cast<uint32_t>(d_));
  if (ok && c_) ok = MG3BigEndian::writeU32(stream, static_cast<uint32_t>(c_));
  if (ok && hasVersion)
    ok = MG3BigEndian::writeU8(stream, versionMajor_) && MG3BigEndian::writeU8(stream, versionMinor_);
  if (!ok) return QV_STATUS_MG3_WRITE_FAILED;
  lengthPosition = stream.tell();
  if (lengthPosition < 0) return QV_STATUS_MG3_WRITE_FAILED;
  return MG3BigEndian::writeU64(stream, kLengthPlaceholder) ? QV_STATUS_SUCCESS : QV_STATUS_MG3_WRITE_FAILED;
}

// Has to follow write field by field. It can differ from getHeaderSize, because a header that was
// read may have used wider fields than its values need.
int64_t MG3PacketType::headerSizeAsWritten() const {
  return 2 + identifierWidth(a_) + identifierWidth(b_) + (c_ ? 4 : 0) + (d_ ? 4 : 0) +
         ((versionMajor_ || versionMinor_) ? 2 : 0) + 8;
}

// Three-byte values round up to 4, as no width code stands for 3: 65535 takes 2 bytes and 65536
// takes 4.
unsigned MG3PacketType::widthOf32(uint32_t value) { return value == 0 ? 0 : value < 256 ? 1 : value < 65536 ? 2 : 4; }

unsigned MG3PacketType::widthOf64(uint64_t value) { return value >> 32 ? 8 : widthOf32(static_cast<uint32_t>(value)); }

// D counts here and the version does not, the reverse of sameKey.
bool MG3PacketType::operator<(const MG3PacketType &other) const {
  return std::tie(type_, a_, b_, c_, d_) < std::tie(other.type_, other.a_, other.b_, other.c_, other.d_);
}

}  // namespace Quovane
