// Packets a reader lists and skips: empty packets of every type without a payload class and empty
// Metadata packets, at every boundary of an MG3 file, and trailers after its last packet; runs of the
// empty packets that zero bytes read as (00 00 00) at every boundary of the sample files. Each file reads
// as the file without them: pixels, placement, metadata (the coordinate system's among them) and
// no-data pixel alike. Two images with empty packets between them read as their mosaic.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "GdalData.h"
#include "MG3TestWriter.h"
#include "ReaderReading.h"
#include "mg3/container/MG3ContainerMetadata.h"
#include "mg3/container/MG3FileSimpleContainer.h"

using namespace readertest;

namespace {

Reading readFile(const TempFolder &folder, const Bytes &bytes) {
  OpenedReader opened(writeFile(folder, "file.sid", bytes));
  return readingOf(opened.status, *opened.reader);
}

// A grey image with two levels, placed by its properties record (with a no-data pixel) and named in a
// coordinate system by its classical block: Header, Metadata (kind 1), Metadata (kind 3), Planeset.
mg3test::LosslessImage placedImage() {
  mg3test::LosslessImage image = sidsamples::mg3Sample(64, 48, 1, 8, 2);
  image.record = mg3test::PropertiesRecord{};
  image.record->geo = std::vector<double>{440720, 3751320, 0, 0, 30, -30};
  image.record->noData = mg3test::RecordPixel{5, {7}};
  image.classical = sidsamples::epsgPlacementBlock(32611, 440720, 3751320, 30);
  return image;
}

Bytes fileOf(const std::vector<Bytes> &packets) {
  mg3test::FileBuilder file;
  for (const Bytes &packet : packets) file.raw(packet);
  return file.bytes();
}

struct Named {
  std::string name;
  Bytes bytes;
};

// An empty packet of each type without a payload class, with a one- and an eight-byte length, with and
// without identifiers; empty Metadata packets of a kind no reader reads or of another image; and empty
// Metadata packets of the image's own classical block and properties record, which hold no item and so
// leave the image's real ones as they are.
std::vector<Named> emptyPackets() {
  std::vector<Named> out;
  for (int type : {0, 3, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15})
    for (int lengthWidth : {1, 8})
      for (bool identifiers : {false, true}) {
        out.push_back({"type " + std::to_string(type) + ", " + std::to_string(lengthWidth) + "-byte length" +
                           (identifiers ? ", identifiers" : ""),
                       mg3test::packetHeader(mg3test::packetOfType(type, lengthWidth, identifiers), 0)});
      }
  mg3test::PacketHeader metadata = mg3test::metadataPacket(2, 0);
  out.push_back({"empty Metadata packet of kind 2", mg3test::packetHeader(metadata, 0)});
  metadata.lengthWidth = 1;
  out.push_back({"empty Metadata packet of kind 2, 1-byte length", mg3test::packetHeader(metadata, 0)});
  Bytes short3 = mg3test::packetHeader(mg3test::metadataPacket(5, 0, 1), 3);
  short3.insert(short3.end(), {0, 0, 9});
  out.push_back({"Metadata packet of kind 5 too short for its length", short3});
  out.push_back(
      {"empty Metadata packet of kind 3 of image 9", mg3test::packetHeader(mg3test::metadataPacket(3, 9), 0)});
  out.push_back({"empty Metadata packet of the image's classical block",
                 mg3test::packetHeader(mg3test::metadataPacket(1, 0), 0)});
  out.push_back({"empty Metadata packet of the image's properties record",
                 mg3test::packetHeader(mg3test::metadataPacket(3, 0), 0)});
  return out;
}

}  // namespace

TEST(MG3PacketSequences, EmptyPacketsAndTrailersReadAsTheFileWithoutThem) {
  const Bytes plain = mg3test::writeLosslessFile(placedImage());
  const std::vector<Bytes> packets = mg3test::splitPackets(Bytes(plain.begin() + 8, plain.end()));
  ASSERT_EQ(packets.size(), 4u);
  TempFolder folder;
  const Reading expected = readFile(folder, plain);
  ASSERT_EQ(expected.status, QV_STATUS_SUCCESS);
  ASSERT_EQ(expected.full.status, QV_STATUS_SUCCESS);
  ASSERT_FALSE(expected.defaultGeo);
  ASSERT_FALSE(expected.metadata.empty());
  ASSERT_TRUE(expected.noData);

  const char *const boundaries[] = {"before the Header", "after the Header", "between the Metadata packets",
                                    "before the Planeset", "after the last packet"};
  for (const Named &empty : emptyPackets())
    for (size_t at = 0; at <= packets.size(); ++at) {
      std::vector<Bytes> sequence = packets;
      sequence.insert(sequence.begin() + long(at), empty.bytes);
      EXPECT_TRUE(readFile(folder, fileOf(sequence)) == expected) << empty.name << ", " << boundaries[at];
    }

  const Named trailers[] = {{"1 zero byte", Bytes(1, 0)},   {"2 zero bytes", Bytes(2, 0)},
                            {"3 zero bytes", Bytes(3, 0)},  {"4 zero bytes", Bytes(4, 0)},
                            {"5 zero bytes", Bytes(5, 0)},  {"a newline", {'\n'}},
                            {"junk", {'j', 'u', 'n', 'k'}}, {"FF", {0xFF}}};
  for (const Named &trailer : trailers) {
    Bytes file = plain;
    file.insert(file.end(), trailer.bytes.begin(), trailer.bytes.end());
    EXPECT_TRUE(readFile(folder, file) == expected) << trailer.name;
  }
}

// An item whose length is 0 is a classical block without records and a properties record that holds
// nothing; an empty Metadata packet of kind 1 or 3 holds no item at all. Either reads as a file without.
TEST(MG3PacketSequences, AnEmptyBlockOrRecordIsAnItemOfNoBytes) {
  mg3test::LosslessImage image = placedImage();
  image.classical.reset();
  image.record.reset();
  const Bytes plain = mg3test::writeLosslessFile(image);
  const std::vector<Bytes> packets = mg3test::splitPackets(Bytes(plain.begin() + 8, plain.end()));
  ASSERT_EQ(packets.size(), 2u);
  TempFolder folder;
  const Reading expected = readFile(folder, plain);
  ASSERT_EQ(expected.status, QV_STATUS_SUCCESS);
  EXPECT_TRUE(expected.defaultGeo);

  const auto item = [](uint32_t kind, bool lengthZero) {
    return lengthZero ? mg3test::FileBuilder(Bytes())
                            .packet(mg3test::metadataPacket(kind, 0), mg3test::metadataPayload({}))
                            .bytes()
                      : mg3test::packetHeader(mg3test::metadataPacket(kind, 0), 0);
  };
  for (bool lengthZero : {false, true}) {
    const Bytes file = fileOf({packets[0], item(1, lengthZero), item(3, lengthZero), packets[1]});
    EXPECT_TRUE(readFile(folder, file) == expected) << (lengthZero ? "items of length 0" : "empty packets");
    OpenedReader opened(writeFile(folder, "items.sid", file));
    ASSERT_EQ(opened.status, QV_STATUS_SUCCESS);
    MG3ContainerMetadata *metadata = opened.reader->getStageManager()->getContainer()->getMetadataAccess();
    EXPECT_EQ(metadata->hasMetadata(MG3MetadataDesc(1, 0, 0)), lengthZero);
    EXPECT_EQ(metadata->hasMetadata(MG3MetadataDesc(3, 0, 0)), lengthZero);
  }
}

// A Metadata payload of 1 to 3 bytes is too short for an item's length, and holds no item, as an empty
// one does: however many of them a file holds, of the image's own classical block and properties record
// beside the real ones, and one whose length runs to the end, the file reads as it does without them.
TEST(MG3PacketSequences, MetadataPacketsTooShortForALengthHoldNoItemAtEveryCount) {
  const Bytes plain = mg3test::writeLosslessFile(placedImage());
  const std::vector<Bytes> packets = mg3test::splitPackets(Bytes(plain.begin() + 8, plain.end()));
  ASSERT_EQ(packets.size(), 4u);
  TempFolder folder;
  const Reading expected = readFile(folder, plain);
  ASSERT_EQ(expected.status, QV_STATUS_SUCCESS);
  ASSERT_FALSE(expected.metadata.empty());
  const auto shortItem = [](uint32_t kind, size_t bytes, uint64_t length) {
    Bytes packet = mg3test::packetHeader(mg3test::metadataPacket(kind, 0), length);
    packet.insert(packet.end(), bytes, 0x41);
    return packet;
  };
  for (uint32_t kind : {1u, 3u})
    for (size_t bytes : {1, 2, 3})
      for (int count : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << bytes << " bytes, " << count << " packets");
        std::vector<Bytes> sequence = packets;
        for (int i = 0; i < count; ++i) sequence.insert(sequence.begin() + 1 + 2 * i, shortItem(kind, bytes, bytes));
        EXPECT_TRUE(readFile(folder, fileOf(sequence)) == expected);
        sequence.push_back(shortItem(kind, bytes, mg3test::kLengthToEnd));
        EXPECT_TRUE(readFile(folder, fileOf(sequence)) == expected) << "and one to the end";
      }
}

namespace {

// The second image (index 1) lies one width east of the first.
std::vector<Bytes> twoImages() {
  mg3test::LosslessImage left = placedImage(), right = placedImage();
  left.classical.reset();
  right.classical.reset();
  right.planeset.image = 1;
  right.record->geo = std::vector<double>{440720 + 64 * 30, 3751320, 0, 0, 30, -30};
  std::vector<Bytes> both = mg3test::splitPackets(mg3test::writeMG3Packets(mg3test::losslessContent(left)));
  const std::vector<Bytes> second = mg3test::splitPackets(mg3test::writeMG3Packets(mg3test::losslessContent(right)));
  both.insert(both.end(), second.begin(), second.end());
  return both;
}

}  // namespace

// Empty packets between and inside the images leave the mosaic whole.
TEST(MG3PacketSequences, TwoImagesWithEmptyPacketsBetweenThemReadAsTheirMosaic) {
  const std::vector<Bytes> both = twoImages();
  const size_t perImage = both.size() / 2;
  TempFolder folder;
  const Reading expected = readFile(folder, fileOf(both));
  ASSERT_EQ(expected.status, QV_STATUS_SUCCESS);
  ASSERT_EQ(expected.width, 128u);
  ASSERT_EQ(expected.full.status, QV_STATUS_SUCCESS);

  const Bytes index = {3, 0, 0}, contents = mg3test::packetHeader(mg3test::PacketHeader{6}, 0);
  std::vector<Bytes> spaced(both.begin(), both.begin() + long(perImage));
  spaced.push_back(index);
  spaced.insert(spaced.end(), both.begin() + long(perImage), both.end());
  spaced.insert(spaced.end() - 1, contents);
  EXPECT_TRUE(readFile(folder, fileOf(spaced)) == expected);
}

namespace {

// The sample files as make-samples writes them: grey, placed by its properties record; the same named in
// a coordinate system by its classical block, and that with its Planeset before its Metadata packets.
mg3test::LosslessImage sampleImage(bool utm) {
  mg3test::LosslessImage image = sidsamples::mg3Sample(64, 48, 1, 8, 2);
  image.record = mg3test::PropertiesRecord{};
  image.record->geo = std::vector<double>{440720, 3751320, 0, 0, 30, -30};
  if (utm) image.classical = sidsamples::epsgPlacementBlock(32611, 440720, 3751320, 30);
  return image;
}

std::vector<Bytes> packetsOf(const mg3test::LosslessImage &image) {
  return mg3test::splitPackets(mg3test::writeMG3Packets(mg3test::losslessContent(image)));
}

std::vector<Bytes> planesetFirst(std::vector<Bytes> packets) {
  std::rotate(packets.begin() + 1, packets.end() - 1, packets.end());
  return packets;
}

}  // namespace

// One, two and five zero triples at every boundary of the samples, their planeset-first form and two
// images in one file: each zero triple an empty packet that anything after it follows, or zero padding
// when nothing does. Either way the file reads as it does without them, with its placement and
// coordinate system.
TEST(MG3PacketSequences, ZeroTriplesAtEveryBoundaryReadAsTheFileWithoutThem) {
  const struct {
    const char *name;
    std::vector<Bytes> packets;
    bool named;  // in a coordinate system
  } forms[] = {
      {"mg3grey.sid", packetsOf(sampleImage(false)), false},
      {"mg3utm.sid", packetsOf(sampleImage(true)), true},
      {"mg3utm.sid, Planeset first", planesetFirst(packetsOf(sampleImage(true))), true},
      {"two images", twoImages(), false},
  };
  TempFolder folder;
  for (const auto &form : forms) {
    const Reading expected = readFile(folder, fileOf(form.packets));
    ASSERT_EQ(expected.status, QV_STATUS_SUCCESS) << form.name;
    ASSERT_EQ(expected.full.status, QV_STATUS_SUCCESS) << form.name;
    ASSERT_FALSE(expected.defaultGeo) << form.name;
    ASSERT_EQ(expected.geo.getWKT() != nullptr, form.named) << form.name;
    for (size_t at = 0; at <= form.packets.size(); ++at)
      for (size_t triples : {1, 2, 5}) {
        std::vector<Bytes> sequence = form.packets;
        sequence.insert(sequence.begin() + long(at), Bytes(3 * triples, 0));
        EXPECT_TRUE(readFile(folder, fileOf(sequence)) == expected)
            << form.name << ": " << triples << " before packet " << at;
      }
  }
}
