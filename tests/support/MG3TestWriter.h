// Test-only writer of small generation-3 MrSID files: file header, packet headers in any field widths,
// and the Header, Metadata (with the properties record) and Planeset-head payloads. Standard C++ only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace mg3test {

using Bytes = std::vector<uint8_t>;

// Appends big-endian integers and doubles to a byte vector.
class ByteSink {
 public:
  explicit ByteSink(Bytes &out) : out_(out) {}
  ByteSink &u8(uint64_t v) { return be(v, 1); }
  ByteSink &u16(uint64_t v) { return be(v, 2); }
  ByteSink &u32(uint64_t v) { return be(v, 4); }
  ByteSink &u64(uint64_t v) { return be(v, 8); }
  ByteSink &be(uint64_t v, int width);
  ByteSink &f64(double v);
  ByteSink &bytes(const Bytes &b);

 private:
  Bytes &out_;
};

constexpr uint64_t kLengthToEnd = ~0ull;

// One packet header as it stands in the file. Widths of -1 pick the canonical form: the smallest width
// that holds the value (absent for 0), C and D present only when not 0, versions only when not (0, 0),
// and an 8-byte length.
struct PacketHeader {
  int type = 0;
  uint32_t a = 0, b = 0, c = 0, d = 0;
  uint8_t versionMajor = 0, versionMinor = 0;
  int widthA = -1, widthB = -1;               // 0, 1, 2, 4
  int hasC = -1, hasD = -1, hasVersion = -1;  // 0 or 1
  int lengthWidth = 8;                        // 1, 2, 4, 8
  uint8_t reservedBits = 0;                   // or-ed into byte 0 (0x10, 0x20, 0x80)
};

Bytes fileHeader(uint8_t letter = 't', uint8_t major = 3, uint8_t minor = 0, uint8_t revision = 26);
// The packet header bytes for a payload of the given length (kLengthToEnd for all ones).
Bytes packetHeader(const PacketHeader &h, uint64_t length);

// Header packet payload fields, with the values of a small decodable grey image as defaults.
struct ImageHeader {
  uint64_t flags = 0;
  uint32_t width = 4, height = 4;
  uint8_t levels = 0;
  uint16_t bands = 1;
  uint8_t planesPerBand = 32;
  uint16_t subblockSize = 4;
  uint8_t precision = 8;
  int32_t minimum = 0, maximum = 255;
  uint8_t colorSpace = 1, reserved1 = 0, transform = 1;
  uint32_t reserved2 = 0;
  uint8_t reserved3 = 0, reserved4 = 1;
  // Written after the information when present; the writer sets flag bit 15 for it.
  struct Crop {
    int32_t x0, y0, x1, y1;
    uint8_t level;
  };
  std::optional<Crop> crop;
};
Bytes headerPayload(const ImageHeader &h);

// Metadata packet payload: the item length n and the item bytes.
Bytes metadataPayload(const Bytes &item);

// The properties record (metadata kind 3). A pixel is a sample code and its band values; codes 5 and 6
// write one byte per band, 7 and 8 two, any other code no values.
struct RecordPixel {
  uint8_t code = 5;
  std::vector<int32_t> values;
  uint16_t bandCount() const { return static_cast<uint16_t>(values.size()); }
};
struct PropertiesRecord {
  std::optional<std::vector<double>> geo;  // six doubles
  std::optional<int32_t> extra;
  std::optional<RecordPixel> noData, background;
  uint8_t extraFlags = 0;  // or-ed into the flags byte
};
Bytes propertiesRecord(const PropertiesRecord &r);

// Planeset packet payload head (order code, layout, data size) followed by the given plane data.
Bytes planesetPayload(uint8_t order, uint8_t layout, const Bytes &planeData);

// A whole file: the file header, then packets appended in order.
class FileBuilder {
 public:
  explicit FileBuilder(const Bytes &header = fileHeader()) : bytes_(header) {}
  // Appends a packet with its canonical length (the payload size) unless a length is given.
  FileBuilder &packet(const PacketHeader &h, const Bytes &payload, std::optional<uint64_t> length = {});
  FileBuilder &raw(const Bytes &b);
  const Bytes &bytes() const { return bytes_; }
  // Offset of the payload of the packet appended last.
  uint64_t lastPayloadOffset() const { return lastPayload_; }

 private:
  Bytes bytes_;
  uint64_t lastPayload_ = 0;
};

// The packets of packet bytes (without a file header) one by one, each its header and payload, whatever
// the header's widths; a length of all ones runs to the end.
std::vector<Bytes> splitPackets(const Bytes &packets);

// A header of any type with a length field of that width, with identifiers (A and B one and two bytes
// wide, C and D present) or without.
PacketHeader packetOfType(int type, int lengthWidth, bool identifiers);

// Templates of the packets the system reads, with C the image index.
PacketHeader headerPacket(uint32_t image);
PacketHeader metadataPacket(uint32_t kind, uint32_t image, uint32_t id = 0);
PacketHeader planesetPacket(uint32_t image, uint8_t minor = 0);
PacketHeader mg2ImagePacket(uint32_t image);

}  // namespace mg3test
