// Writes one generation-3 mosaic file of many equal tiles at one place, for bench/mosaic_reads.sh, and
// prints its path: the packets of the host tool's grey sample (a 64 x 48 image with a properties record
// placing it with 30 m pixels; with utm, also the classical block that names its coordinate system by
// EPSG code 32611) repeated as images 1 to N; or, with mg2, MG2Image packets of a 32 x 12 grey
// generation-2 file of one level (933 bytes a packet) as images 1, 2, ... until the file holds MIB
// mebibytes.
// Usage: mosaic_image mg3 N OUT [utm] | mosaic_image mg2 MIB OUT
#include <cstdio>
#include <cstring>
#include <string>

#include "BenchArgument.h"
#include "MG3TestWriter.h"
#include "MrSIDSamples.h"

namespace {

using mg3test::Bytes;

// The offset of the 4-byte identifier C in a packet header that holds one.
size_t offsetOfC(const Bytes &packet) {
  static const size_t widths[4] = {0, 1, 2, 4};
  const uint8_t byte1 = packet.at(1);
  return 2 + widths[byte1 >> 6] + widths[(byte1 >> 4) & 3] + ((byte1 & 8) ? 4 : 0);
}

void setC(Bytes &packet, uint32_t c) {
  const size_t at = offsetOfC(packet);
  for (size_t k = 0; k < 4; ++k) packet.at(at + k) = uint8_t(c >> (24 - 8 * k));
}

// The sample's packets as image 1: C is written in every packet, so that it can be set to any image.
std::vector<Bytes> samplePackets(bool utm) {
  mg3test::LosslessImage image = sidsamples::mg3Sample(64, 48, 1, 8, 2);
  image.record = mg3test::PropertiesRecord{};
  image.record->geo = std::vector<double>{440720, 3751320, 0, 0, 30, -30};
  if (utm) image.classical = sidsamples::epsgPlacementBlock(32611, 440720, 3751320, 30);
  mg3test::MG3ImageContent content = mg3test::losslessContent(image);
  content.planeset.image = 1;
  return mg3test::splitPackets(mg3test::writeMG3Packets(content));
}

}  // namespace

int main(int argc, char **argv) {
  const bool mg3 = argc >= 4 && std::strcmp(argv[1], "mg3") == 0;
  const bool mg2 = argc == 4 && std::strcmp(argv[1], "mg2") == 0;
  const bool utm = mg3 && argc == 5 && std::strcmp(argv[4], "utm") == 0;
  const long count = argc >= 4 ? benchargs::number(argv[2], mg2 ? 0 : 1, 1 << 24) : -1;
  if (!(mg3 || mg2) || count < 0 || (mg3 && argc == 5 && !utm) || argc > 5) {
    std::fprintf(stderr, "usage: mosaic_image mg3 N OUT [utm] | mosaic_image mg2 MIB OUT\n");
    return 2;
  }
  mg3test::FileBuilder file;
  if (mg3) {
    std::vector<Bytes> packets = samplePackets(utm);
    for (uint32_t image = 1; image <= uint32_t(count); ++image)
      for (Bytes &packet : packets) {
        setC(packet, image);
        file.raw(packet);
      }
  } else {
    const Bytes tile = sidsamples::writeMG2Sample({32, 12, 1, 1, 0});
    for (uint32_t image = 1; image == 1 || file.bytes().size() < size_t(count) << 20; ++image)
      file.packet(mg3test::mg2ImagePacket(image), tile);
  }
  if (!sidsamples::writeFile(argv[3], file.bytes())) {
    std::fprintf(stderr, "mosaic_image: cannot write %s\n", argv[3]);
    return 1;
  }
  std::printf("%s\n", argv[3]);
  return 0;
}
