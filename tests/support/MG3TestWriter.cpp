/*
 * Builds packets from field values and cuts a run of packets apart again. Payload functions turn
 * records into bytes, packetHeader encodes the type, identifiers and length that go in front, and
 * FileBuilder appends both. Fields left to the canonical choice take their shortest form, while
 * explicit settings force one. splitPackets reads the same header layout, so a change to
 * packetHeader must be made there too.
 */
#include "MG3TestWriter.h"

#include <cstring>
#include <stdexcept>

namespace mg3test {

// Writes the low width bytes, highest first: be(300, 2) gives 0x01 0x2C. Width 0 writes nothing,
// which is how an absent identifier takes no space.
ByteSink &ByteSink::be(uint64_t v, int width) {
  for (int i = width - 1; i >= 0; --i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return *this;
}

ByteSink &ByteSink::f64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return u64(bits);
}

ByteSink &ByteSink::bytes(const Bytes &b) {
  out_.insert(out_.end(), b.begin(), b.end());
  return *this;
}

// The letter is the first argument but the last of the eight bytes.
Bytes fileHeader(uint8_t letter, uint8_t major, uint8_t minor, uint8_t revision) {
  return {'m', 's', 'i', 'd', major, minor, revision, letter};
}

namespace {

int canonicalWidth(uint32_t v) { return v == 0 ? 0 : v < 256 ? 1 : v < 65536 ? 2 : 4; }

int widthCode(int width) {
  switch (width) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return 2;
    case 4:
      return 3;
  }
  throw std::invalid_argument("identifier width");
}

// Not the identifier table: code 0 means one byte here, and eight bytes are possible.
int lengthCode(int width) {
  switch (width) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 4:
      return 2;
    case 8:
      return 3;
  }
  throw std::invalid_argument("length width");
}

// A negative flag takes the canonical choice; 0 or a positive value forces the field out or in,
// whatever it holds.
bool pick(int flag, bool canonical) { return flag < 0 ? canonical : flag != 0; }

}  // namespace

Bytes packetHeader(const PacketHeader &h, uint64_t length) {
  const int wa = h.widthA < 0 ? canonicalWidth(h.a) : h.widthA;
  const int wb = h.widthB < 0 ? canonicalWidth(h.b) : h.widthB;
  const bool hasC = pick(h.hasC, h.c != 0);
  const bool hasD = pick(h.hasD, h.d != 0);
  const bool hasVersion = pick(h.hasVersion, h.versionMajor != 0 || h.versionMinor != 0);
  Bytes out;
  ByteSink s(out);
  s.u8((h.type & 0x0F) | (hasVersion ? 0x40 : 0) | h.reservedBits);
  // With canonical widths, a = 1, b = 300, C and D present and a four-byte length, this is 0x40 +
  // 0x20 + 0x08 + 0x04 + 2 = 0x6E. D is written before C.
  s.u8((widthCode(wa) << 6) | (widthCode(wb) << 4) | (hasD ? 0x08 : 0) | (hasC ? 0x04 : 0) | lengthCode(h.lengthWidth));
  s.be(h.a, wa).be(h.b, wb);
  if (hasD) s.u32(h.d);
  if (hasC) s.u32(h.c);
  if (hasVersion) s.u8(h.versionMajor).u8(h.versionMinor);
  s.be(length, h.lengthWidth);
  return out;
}

Bytes headerPayload(const ImageHeader &h) {
  Bytes out;
  ByteSink s(out);
  // Bit 15 announces the five crop fields appended at the end, so it is set whenever they are
  // written.
  s.u64(h.crop ? (h.flags | 0x8000) : h.flags);
  s.u32(h.width).u32(h.height).u8(h.levels).u16(h.bands).u8(h.planesPerBand).u16(h.subblockSize);
  s.u8(h.precision).u32(static_cast<uint32_t>(h.minimum)).u32(static_cast<uint32_t>(h.maximum));
  s.u8(h.colorSpace).u8(h.reserved1).u8(h.transform).u32(h.reserved2).u8(h.reserved3).u8(h.reserved4);
  if (h.crop) {
    s.u32(static_cast<uint32_t>(h.crop->x0)).u32(static_cast<uint32_t>(h.crop->y0));
    s.u32(static_cast<uint32_t>(h.crop->x1)).u32(static_cast<uint32_t>(h.crop->y1)).u8(h.crop->level);
  }
  return out;
}

Bytes metadataPayload(const Bytes &item) {
  Bytes out;
  ByteSink(out).u32(item.size()).bytes(item);
  return out;
}

namespace {

void writePixel(ByteSink &s, const RecordPixel &p) {
  s.u16(p.bandCount()).u8(p.code);
  // Other codes get width 0: their values are left out although the band count is still written.
  const int width = (p.code == 5 || p.code == 6) ? 1 : (p.code == 7 || p.code == 8) ? 2 : 0;
  for (int32_t v : p.values)
    if (width) s.be(static_cast<uint32_t>(v), width);
}

}  // namespace

Bytes propertiesRecord(const PropertiesRecord &r) {
  Bytes out;
  ByteSink s(out);
  // The low four bits say which optional parts follow, lowest bit first in the order written
  // below.
  s.u8((r.geo ? 1 : 0) | (r.extra ? 2 : 0) | (r.noData ? 4 : 0) | (r.background ? 8 : 0) | r.extraFlags);
  if (r.geo)
    for (double d : *r.geo) s.f64(d);
  if (r.extra) s.u32(static_cast<uint32_t>(*r.extra));
  if (r.noData) writePixel(s, *r.noData);
  if (r.background) writePixel(s, *r.background);
  return out;
}

// The head is 1 + 1 + 8 = 10 bytes, the 10 that data-first table offsets count.
Bytes planesetPayload(uint8_t order, uint8_t layout, const Bytes &planeData) {
  Bytes out;
  ByteSink(out).u8(order).u8(layout).u64(planeData.size()).bytes(planeData);
  return out;
}

// A given length replaces the payload's size in the header only; the payload is written whole.
// lastPayload_ is its offset in bytes_.
FileBuilder &FileBuilder::packet(const PacketHeader &h, const Bytes &payload, std::optional<uint64_t> length) {
  raw(packetHeader(h, length.value_or(payload.size())));
  lastPayload_ = bytes_.size();
  return raw(payload);
}

FileBuilder &FileBuilder::raw(const Bytes &b) {
  bytes_.insert(bytes_.end(), b.begin(), b.end());
  return *this;
}

std::vector<Bytes> splitPackets(const Bytes &packets) {
  static const size_t kIdentifierWidths[4] = {0, 1, 2, 4}, kLengthWidths[4] = {1, 2, 4, 8};
  std::vector<Bytes> out;
  for (size_t at = 0; at < packets.size();) {
    if (packets.size() - at < 2) throw std::invalid_argument("cut packet header");
    const uint8_t byte0 = packets[at], byte1 = packets[at + 1];
    // A second byte of 0x6E gives 2 + 1 + 2 + 4 + 4 = 13 bytes before the length, or 15 with a
    // version.
    size_t header = 2 + kIdentifierWidths[byte1 >> 6] + kIdentifierWidths[(byte1 >> 4) & 3] + ((byte1 & 0x08) ? 4 : 0) +
                    ((byte1 & 0x04) ? 4 : 0) + ((byte0 & 0x40) ? 2 : 0);
    const size_t lengthWidth = kLengthWidths[byte1 & 3];
    if (packets.size() - at < header + lengthWidth) throw std::invalid_argument("cut packet header");
    uint64_t length = 0;
    for (size_t i = 0; i < lengthWidth; ++i) length = length << 8 | packets[at + header + i];
    header += lengthWidth;
    // kLengthToEnd runs to the end of the input, so such a packet is the last.
    const size_t end = length == kLengthToEnd ? packets.size() : at + header + size_t(length);
    if (end > packets.size()) throw std::invalid_argument("cut packet");
    out.emplace_back(packets.begin() + long(at), packets.begin() + long(end));
    at = end;
  }
  return out;
}

PacketHeader packetOfType(int type, int lengthWidth, bool identifiers) {
  PacketHeader h;
  h.type = type;
  h.lengthWidth = lengthWidth;
  if (identifiers) {
    h.a = 1;
    h.b = 300;
    h.c = 2;
    h.d = 5;
  }
  return h;
}

PacketHeader headerPacket(uint32_t image) {
  PacketHeader h;
  h.type = 1;
  h.c = image;
  return h;
}

PacketHeader metadataPacket(uint32_t kind, uint32_t image, uint32_t id) {
  PacketHeader h;
  h.type = 2;
  h.a = kind;
  h.b = id;
  h.c = image;
  return h;
}

PacketHeader planesetPacket(uint32_t image, uint8_t minor) {
  PacketHeader h;
  h.type = 4;
  h.c = image;
  h.versionMinor = minor;
  return h;
}

PacketHeader mg2ImagePacket(uint32_t image) {
  PacketHeader h;
  h.type = 7;
  h.c = image;
  return h;
}

}  // namespace mg3test
