// The reach plan against the whole file: an open keeps only the packets that the reads of the images it
// can reach ask about (the reach plan), where an editor's open keeps every packet. Random files of
// several images, of both generations, some sure to fail, with empty, short, unasked and real items and
// other packets among them, read alike both ways: the same open status and, once open, the same images,
// size, placement, metadata and pixels. The plan's own walk is not the oracle: the whole file is.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "MG3TestWriter.h"
#include "QVIMosaicFilter.h"
#include "ReaderReading.h"

using namespace readertest;

namespace {

// A reader whose manager opens the container keeping every packet.
class WholeManager : public MrSIDImageStageManager {
 protected:
  bool keepsEveryPacket() const override { return true; }
};

class WholeReader : public MrSIDImageReader {
 protected:
  MrSIDImageStageManager *newManager() const override { return new (std::nothrow) WholeManager; }
};

Reading readWhole(const std::string &path) {
  QVIRef<MrSIDImageReader> reader;
  reader.adopt(new WholeReader);
  return readingOf(reader->initialize(QVFilePath(path.c_str()), false, 1, 3), *reader);
}

Reading readPlanned(const std::string &path) {
  OpenedReader opened(path);
  return readingOf(opened.status, *opened.reader);
}

using Packets = std::vector<Bytes>;

Bytes packetBytes(const mg3test::PacketHeader &header, const Bytes &payload) {
  return mg3test::FileBuilder(Bytes()).packet(header, payload).bytes();
}

// The payload of a packet of the test writer's.
Bytes payloadOf(const Bytes &packet) {
  static const size_t widths[4] = {0, 1, 2, 4}, lengths[4] = {1, 2, 4, 8};
  const uint8_t byte0 = packet.at(0), byte1 = packet.at(1);
  const size_t header = 2 + widths[byte1 >> 6] + widths[(byte1 >> 4) & 3] + ((byte1 & 0x08) ? 4 : 0) +
                        ((byte1 & 0x04) ? 4 : 0) + ((byte0 & 0x40) ? 2 : 0) + lengths[byte1 & 3];
  return Bytes(packet.begin() + long(header), packet.end());
}

// The packets of the generation-3 tiles, one of three 16 x 12 grey images of one level placed side by
// side (x 0, 16 or 32, 1 unit a pixel) by their properties records, made once for each id.
class Tiles {
 public:
  const Packets &mg3(int variant, uint32_t id) {
    Packets &packets = made_[{variant, id}];
    if (packets.empty()) {
      mg3test::LosslessImage tile = sidsamples::mg3Sample(16, 12, 1, 8, 1);
      tile.record = mg3test::PropertiesRecord{};
      tile.record->geo = std::vector<double>{16.0 * variant, 11, 0, 0, 1, -1};
      mg3test::MG3ImageContent content = mg3test::losslessContent(tile);
      content.planeset.image = id;
      packets = mg3test::splitPackets(mg3test::writeMG3Packets(content));
    }
    return packets;
  }
  const Bytes &mg2() {
    if (mg2_.empty()) mg2_ = sidsamples::writeMG2Sample({16, 12, 1, 1, 0});
    return mg2_;
  }

 private:
  std::map<std::pair<int, uint32_t>, Packets> made_;
  Bytes mg2_;
};

// A random file: one to four images of ids 0 to 5 (an id met twice is the first one's image), good
// tiles of either generation and tiles sure to fail, and up to four other packets anywhere.
Bytes randomFile(std::mt19937 &random, Tiles &tiles) {
  const auto pick = [&random](uint32_t n) { return uint32_t(random() % n); };
  Packets packets;
  const uint32_t images = 1 + pick(4);
  for (uint32_t i = 0; i < images; ++i) {
    const uint32_t id = pick(6);
    const uint32_t form = pick(12);
    if (form < 6) {
      const Packets &tile = tiles.mg3(int(pick(3)), id);
      packets.insert(packets.end(), tile.begin(), tile.end());
    } else if (form < 9) {
      packets.push_back(packetBytes(mg3test::mg2ImagePacket(id), tiles.mg2()));
    } else if (form == 9) {
      // An MG2Image packet too short for any file, or bytes that are no file.
      packets.push_back(packetBytes(mg3test::mg2ImagePacket(id), pick(2) ? Bytes() : Bytes(20, 0x5A)));
    } else if (form == 10) {
      // A Header too short for its fields, or a Header without its Planeset.
      const Packets &tile = tiles.mg3(int(pick(3)), id);
      packets.push_back(pick(2) ? packetBytes(mg3test::headerPacket(id), Bytes(10, 0)) : tile.front());
    } else {
      // The Planeset's plane data cut short of what its head says.
      Packets tile = tiles.mg3(int(pick(3)), id);
      Bytes payload = payloadOf(tile.back());
      payload.resize(payload.size() - 1 - pick(8));
      tile.back() = packetBytes(mg3test::planesetPacket(id), payload);
      packets.insert(packets.end(), tile.begin(), tile.end());
    }
  }
  const uint32_t others = pick(5);
  for (uint32_t i = 0; i < others; ++i) {
    const uint32_t id = pick(6), kind = pick(2) ? 1 : 3;
    Bytes packet;
    switch (pick(8)) {
      case 0:
        packet = packetBytes(mg3test::metadataPacket(kind, id), {});
        break;
      case 1:
        packet = packetBytes(mg3test::metadataPacket(kind, id), Bytes(1 + pick(3), 0x41));
        break;
      case 2:
        packet = packetBytes(mg3test::metadataPacket(4 + pick(2), id), mg3test::metadataPayload({1, 2, 3}));
        break;
      case 3: {
        mg3test::PropertiesRecord record;
        record.geo = std::vector<double>{8, 11, 0, 0, 1, -1};
        packet =
            packetBytes(mg3test::metadataPacket(3, id), mg3test::metadataPayload(mg3test::propertiesRecord(record)));
        break;
      }
      case 4:
        packet = packetBytes(mg3test::packetOfType(pick(2) ? 3 : 9, 1, true), {7, 7});
        break;
      case 5:
        packet = Bytes(3 * (1 + pick(2)), 0);
        break;
      case 6:
        packet = packetBytes(pick(2) ? mg3test::headerPacket(id) : mg3test::planesetPacket(id), {});
        break;
      default:
        packet = packetBytes(mg3test::mg2ImagePacket(id), {});
        break;
    }
    packets.insert(packets.begin() + long(pick(uint32_t(packets.size()) + 1)), packet);
  }
  mg3test::FileBuilder file;
  for (const Bytes &packet : packets) file.raw(packet);
  return file.bytes();
}

}  // namespace

TEST(MG3ReachPlan, RandomFilesReadAsTheirWholeOpenReadsThem) {
  std::mt19937 random(63);
  Tiles tiles;
  TempFolder folder;
  const std::string path = folder.file("random.sid");
  int opened = 0, mosaics = 0;
  for (int file = 0; file < 1000; ++file) {
    const Bytes bytes = randomFile(random, tiles);
    ASSERT_TRUE(sidsamples::writeFile(path, bytes));
    const Reading planned = readPlanned(path), whole = readWhole(path);
    EXPECT_TRUE(planned == whole) << "file " << file << ": status " << planned.status << " / " << whole.status
                                  << ", images " << planned.images << " / " << whole.images;
    opened += planned.status == QV_STATUS_SUCCESS;
    mosaics += planned.images > 1;
  }
  // Both answers are common, and mosaics among the files that open.
  EXPECT_GT(opened, 200);
  EXPECT_LT(opened, 800);
  EXPECT_GT(mosaics, 100);
}
