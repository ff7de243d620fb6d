// The container over a file: image list, metadata access, the embedded generation-2 stream, the
// stream's open state, the image source, and the hand-checked golden file.
#include <gtest/gtest.h>

#include <memory>

#include "AllocationCap.h"
#include "MG3TestWriter.h"
#include "MG3GoldenFile.h"
#include "ScriptedStream.h"
#include "mg3/container/MG3ContainerMetadata.h"
#include "mg3/container/MG3FileSimpleContainer.h"
#include "mg3/container/MG3FileSimpleImageSource.h"
#include "mg3/container/MG3PlanesetPacket.h"

using namespace Quovane;
using mg3test::Bytes;
using mg3test::FileBuilder;
using mg3test::ImageHeader;
using mg3test::kGolden;
using mg3test::ScriptedStream;

namespace {

// The container works on a raw pointer to the stream, so the stream is declared first: members are
// destroyed in reverse order and the container goes before it. Both live on the heap, so the
// pointer stays good when an Opened is moved.
struct Opened {
  std::unique_ptr<ScriptedStream> stream;
  std::unique_ptr<MG3FileSimpleContainer> container;
  QVStatusCode status;
};

// A container opened for reading keeps only the packets its images' reads ask about; `whole`, as an
// editor opens it, every packet.
Opened openFile(const Bytes &bytes, bool keepOpen = true, bool startOpen = true, bool whole = false) {
  Opened o;
  o.stream.reset(new ScriptedStream(bytes, startOpen));
  o.container.reset(new MG3FileSimpleContainer(o.stream.get(), keepOpen));
  // This has to be set before open(), which decides what is kept while it reads the packets.
  o.container->setKeepsEveryPacket(whole);
  // The status is stored and not asserted, so that tests of files that must fail to open can use
  // this helper too.
  o.status = o.container->open();
  return o;
}

Opened openWhole(const Bytes &bytes) { return openFile(bytes, true, true, true); }

std::vector<MG3ImageDesc> imagesOf(const MG3Container &c) {
  return std::vector<MG3ImageDesc>(c.getImageList()->begin(), c.getImageList()->end());
}

// A Properties record whose first two geo numbers read back as X_ORIGIN and Y_ORIGIN. Tests pass
// different numbers for each image to tell which record they got.
Bytes properties(double x, double y, uint8_t background) {
  mg3test::PropertiesRecord r;
  r.geo = std::vector<double>{x, y, 0, 0, 2.5, 2.5};
  r.background = mg3test::RecordPixel{5, {background}};
  return mg3test::propertiesRecord(r);
}

}  // namespace

TEST(MG3Container, TheGoldenFileOpensWithItsFields) {
  Opened o = openFile(kGolden);
  ASSERT_EQ(kGolden.size(), 95u);
  ASSERT_EQ(o.status, QV_STATUS_SUCCESS);
  // The second number is the kind of image: 2 for one with a Header packet, 3 for one that has
  // just an embedded generation-2 stream.
  EXPECT_EQ(imagesOf(*o.container), std::vector<MG3ImageDesc>{MG3ImageDesc(0, 2)});
  EXPECT_FALSE(o.container->isComposite());
  EXPECT_EQ(o.container->getVersion(), MG3FileVersion());

  // Type 1 selects Header packets and type 4, further down, Planeset packets; the casts rely on
  // that. Success alone does not mean that a packet was found, since findPacket also succeeds with
  // a null packet when several match.
  MG3Packet *packet;
  ASSERT_EQ(o.container->findPacket(MG3PacketType(1, -1, -1, 0, 255, 255), packet), QV_STATUS_SUCCESS);
  const MG3ImageInfo &info = *static_cast<MG3HeaderPacket *>(packet)->getImageInfo();
  EXPECT_EQ(info.getWidth(), 4u);
  EXPECT_EQ(info.getHeight(), 4u);
  EXPECT_EQ(info.getLevels(), 0);
  EXPECT_EQ(info.getBands(), 1);
  EXPECT_EQ(info.getPlanesPerBand(), 32);
  EXPECT_EQ(info.getSubblockSize(), 4);
  EXPECT_EQ(info.getSampleType(), 5);
  EXPECT_EQ(info.getMinimum(), 0);
  EXPECT_EQ(info.getMaximum(), 255);
  EXPECT_EQ(info.getColorSpace(), 1);
  EXPECT_EQ(info.getTransform(), 1);
  EXPECT_EQ(info.getReserved4(), 1);
  // One band of 4 x 4 pixels with no levels, cut into subblocks of 4, makes a single subblock.
  EXPECT_EQ(info.getTotalSubblocks(), 1u);
  EXPECT_FALSE(info.hasPlaneValues());

  ASSERT_EQ(o.container->findPacket(MG3PacketType(4, -1, -1, 0, 255, 255), packet), QV_STATUS_SUCCESS);
  const auto &planeset = *static_cast<MG3PlanesetPacket *>(packet);
  EXPECT_EQ(planeset.getOrderCode(), 5);
  EXPECT_EQ(planeset.getLayout(), 0);
  EXPECT_EQ(planeset.getDataSize(), 17u);
  // The plane data runs from byte 78 to the end of the file: 78 + 17 = 95.
  EXPECT_EQ(planeset.getDataPosition(), 78);
  EXPECT_EQ(planeset.getVersionMinor(), 0);
}

TEST(MG3TestWriter, ReproducesTheGoldenFile) {
  // The plane bytes are taken from the golden file itself, so what this compares is the writer's
  // framing: the file header, the packet headers and the two payload layouts. The default
  // ImageHeader must therefore describe the golden image.
  const Bytes planes(kGolden.begin() + 78, kGolden.end());
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload(ImageHeader()));
  f.packet(mg3test::planesetPacket(0), mg3test::planesetPayload(5, 0, planes));
  EXPECT_EQ(f.bytes(), kGolden);
}

TEST(MG3Container, AHeaderOnlyFileOpensEmptyAndOnlyOnce) {
  Opened o = openFile(mg3test::fileHeader());
  ASSERT_EQ(o.status, QV_STATUS_SUCCESS);
  EXPECT_EQ(o.container->getImageList()->count(), 0u);
  EXPECT_FALSE(o.container->hasMG2Image());
  // A container opens once. The second call is refused even though the first one succeeded and
  // found no images.
  EXPECT_EQ(o.container->open(), QV_STATUS_MG3_INVALID_STATE);
  MG3ImageDesc desc;
  EXPECT_EQ(o.container->getImageDesc(0, desc), QV_STATUS_MG3_BAD_REQUEST);
}

TEST(MG3Container, OpenFailsWithTheScanOrMetadataStatus) {
  FileBuilder reserved;
  reserved.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  reserved.packet(mg3test::planesetPacket(0), mg3test::planesetPayload(5, 0, {}));
  mg3test::PacketHeader bad = mg3test::headerPacket(1);
  // The first two packets are well formed, so the failure comes from the third one and shows that
  // the scan goes on to the end and passes its status out of open().
  bad.reservedBits = 0x80;
  reserved.packet(bad, {});
  EXPECT_EQ(openFile(reserved.bytes()).status, QV_STATUS_MG3_UNSUPPORTED_FORMAT);

  // A Metadata packet that claims 4 GiB: every one that a read can ask for is loaded at open, so open
  // fails, without allocating; so does every one of a file opened whole. Without an image, no read asks.
  FileBuilder huge;
  huge.packet(mg3test::metadataPacket(1, 0), {0xFF, 0xFF, 0xFF, 0xF0, 1, 2});
  EXPECT_EQ(openWhole(huge.bytes()).status, QV_STATUS_MG3_INCONSISTENT_DATA);
  {
    // The file lists no image 0, so the item is left out when opening for reading: open succeeds
    // and the item is not listed either.
    Opened o = openFile(huge.bytes());
    ASSERT_EQ(o.status, QV_STATUS_SUCCESS);
    EXPECT_FALSE(o.container->getMetadataAccess()->hasMetadata({1, 0, 0}));
  }
  FileBuilder hugeOfAnImage;
  hugeOfAnImage.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  // The first 8 bytes are the file header, which this builder has already written; what follows is
  // the Metadata packet alone.
  hugeOfAnImage.raw(Bytes(huge.bytes().begin() + 8, huge.bytes().end()));
  EXPECT_EQ(openFile(hugeOfAnImage.bytes()).status, QV_STATUS_MG3_INCONSISTENT_DATA);

  // The last byte of the version is 'u' where the files that open have 't', and that alone is
  // enough for a refusal.
  EXPECT_EQ(openFile({'m', 's', 'i', 'd', 3, 0, 26, 'u'}).status, QV_STATUS_MG3_UNSUPPORTED_FORMAT);

  // 25 bytes whose Metadata packet claims 2^32 bytes and an item of 0xFFFFFFF0: the item fits the packet's
  // claim but not the file, and must be refused before anything is allocated for it.
  const Bytes claimsMore = {
      0x6d, 0x73, 0x69, 0x64, 0x03, 0x00, 0x1a, 0x74,                    // "msid" 3.0.26 't'
      0x02, 0x43, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,  // Metadata, kind 1, length 2^32
      0xff, 0xff, 0xff, 0xf0, 'a',  'b',                                 // item length, two bytes of it
  };
  ASSERT_EQ(claimsMore.size(), 25u);
  // The status differs from the case above. There the item outgrows its own packet, which is
  // inconsistent data; here 0xFFFFFFF0 bytes fit in the 2^32 - 4 left of the packet, so it is the
  // file that runs short and the read fails.
  EXPECT_EQ(openWhole(claimsMore).status, QV_STATUS_MG3_READ_FAILED);
  EXPECT_EQ(openFile(claimsMore).status, QV_STATUS_SUCCESS);
}

TEST(MG3Container, ListsImagesInTheOrderTheirIdsFirstAppear) {
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  f.packet(mg3test::headerPacket(2), mg3test::headerPayload({}));
  f.packet(mg3test::mg2ImagePacket(2), Bytes(4, 0));
  f.packet(mg3test::metadataPacket(1, 7), mg3test::metadataPayload({}));
  f.packet(mg3test::headerPacket(1), mg3test::headerPayload({}));
  f.packet(mg3test::mg2ImagePacket(5), Bytes(4, 0));
  f.packet(mg3test::headerPacket(1), mg3test::headerPayload({}));
  // Opened for reading, the container leaves out the item of image 7, which the file lists no image for,
  // and the MG2Image packet of image 2, a generation-3 image; opened whole, it keeps all seven.
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "whole" : "for reading");
    Opened o = openFile(f.bytes(), true, true, whole);
    ASSERT_EQ(o.status, QV_STATUS_SUCCESS);
    // Image 2 stays kind 2 although it also has an MG2Image packet, and image 1 is listed once, at
    // the place of its first Header packet. Image 7 has just metadata, which does not make an
    // image.
    const std::vector<MG3ImageDesc> expected = {{0, 2}, {2, 2}, {1, 2}, {5, 3}};
    EXPECT_EQ(imagesOf(*o.container), expected);
    EXPECT_TRUE(o.container->hasMG2Image());
    EXPECT_TRUE(o.container->isComposite());
    MG3ImageDesc desc;
    // The argument is an image id and not an index: there are four images, and 5 finds the last.
    ASSERT_EQ(o.container->getImageDesc(5, desc), QV_STATUS_SUCCESS);
    EXPECT_EQ(desc.kind, 3);
    // Two Header packets for image 1: no single packet matches.
    MG3Packet *packet = nullptr;
    ASSERT_EQ(o.container->findPacket(MG3PacketType(1, -1, -1, 1, 255, 255), packet), QV_STATUS_SUCCESS);
    EXPECT_EQ(packet, nullptr);
    // The copy belongs to the caller, who deletes it.
    MG3PacketDB *copy;
    ASSERT_EQ(o.container->copyPacketDB(copy), QV_STATUS_SUCCESS);
    EXPECT_EQ(copy->getProxies().count(), whole ? 7u : 5u);
    delete copy;
  }
}

TEST(MG3Container, ListsAndCopiesMetadataItems) {
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  f.packet(mg3test::metadataPacket(1, 0), mg3test::metadataPayload({'a', 'b', 'c'}));
  f.packet(mg3test::metadataPacket(3, 0), mg3test::metadataPayload(properties(10, 20, 9)));
  f.packet(mg3test::metadataPacket(4, 0), mg3test::metadataPayload({}));
  f.packet(mg3test::metadataPacket(1, 1), mg3test::metadataPayload({1}));
  f.packet(mg3test::metadataPacket(1, 1), mg3test::metadataPayload({2}));
  // Opened whole, every item is listed; for reading, only those of the file's one image and of the kinds
  // a read asks for (1 and 3).
  {
    Opened o = openWhole(f.bytes());
    ASSERT_EQ(o.status, QV_STATUS_SUCCESS);
    MG3ContainerMetadata &m = *o.container->getMetadataAccess();
    // An item is named by its kind first and its image last, so this asks for kind 1 of image 1.
    // Being listed does not make it readable: the two packets of that kind and image make the read
    // below fail.
    EXPECT_TRUE(m.hasMetadata({1, 0, 1}));
    EXPECT_TRUE(m.hasMetadata({4, 0, 0}));
    ScriptedStream out({});
    ASSERT_EQ(m.readMetadata({4, 0, 0}, out), QV_STATUS_SUCCESS);  // an empty item writes nothing
    EXPECT_EQ(out.bytes().size(), 0u);
    EXPECT_EQ(m.readMetadata({1, 0, 1}, out), QV_STATUS_MG3_BAD_REQUEST);  // listed twice, no single packet
  }
  Opened o = openFile(f.bytes());
  ASSERT_EQ(o.status, QV_STATUS_SUCCESS);
  MG3ContainerMetadata &m = *o.container->getMetadataAccess();
  EXPECT_TRUE(m.hasMetadata({1, 0, 0}));
  EXPECT_FALSE(m.hasMetadata({1, 0, 1}));
  EXPECT_FALSE(m.hasMetadata({1, 0, 2}));
  EXPECT_FALSE(m.hasMetadata({4, 0, 0}));

  ScriptedStream out({});
  ASSERT_EQ(m.readMetadata({1, 0, 0}, out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out.bytes(), (Bytes{'a', 'b', 'c'}));
  EXPECT_EQ(m.readMetadata({4, 0, 0}, out), QV_STATUS_MG3_BAD_REQUEST);
  // The refused read has left the output as it was, still holding the three bytes of the read
  // before.
  EXPECT_EQ(out.bytes().size(), 3u);
  EXPECT_EQ(m.readMetadata({1, 0, 1}, out), QV_STATUS_MG3_BAD_REQUEST);
  EXPECT_EQ(m.readMetadata({1, 0, 9}, out), QV_STATUS_MG3_BAD_REQUEST);

  MG3ImageProperties record;
  bool found = false;
  ASSERT_EQ(m.readProperties(0, found, record, 1), QV_STATUS_SUCCESS);
  EXPECT_TRUE(found);
  EXPECT_EQ(record.getGeo(MG3ImageProperties::Y_ORIGIN), 20);
  EXPECT_EQ(record.getBackgroundPixel()->getSampleValueUint8(0), 9);
  // An image without a Properties record is no error: the call succeeds and reports the absence
  // through `found`.
  ASSERT_EQ(m.readProperties(1, found, record, 1), QV_STATUS_SUCCESS);
  EXPECT_FALSE(found);
}

TEST(MG3Container, ACorruptPropertiesRecordReturnsItsStatus) {
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  f.packet(mg3test::metadataPacket(3, 0), mg3test::metadataPayload({0x20}));
  Opened o = openFile(f.bytes());
  // Opening succeeds because the record is not parsed until someone asks for it.
  ASSERT_EQ(o.status, QV_STATUS_SUCCESS);
  MG3ImageProperties record;
  bool found;
  EXPECT_EQ(o.container->getMetadataAccess()->readProperties(0, found, record, 1), QV_STATUS_MG3_INCONSISTENT_DATA);
  // `found` tells that the packet exists, not that it could be read, so callers must look at the
  // status as well.
  EXPECT_TRUE(found);
  // The image source passes the bad record's status on and does not carry on as if the image had
  // no properties.
  MG3ImageSource source(o.container.get(), 0);
  EXPECT_EQ(source.initialize(), QV_STATUS_MG3_INCONSISTENT_DATA);
}

TEST(MG3FileSimpleContainer, HandsOutTheEmbeddedImageAsAWindow) {
  const Bytes sized = {'m', 's', 'i', 'd', 1, 2, 3, 4, 5};
  const Bytes toEnd = {'m', 's', 'i', 'd', 9, 8, 7};
  FileBuilder f;
  f.packet(mg3test::mg2ImagePacket(0), sized);
  // A packet whose length means "to the end" takes in whatever follows it, so it has to be the
  // last one in the file.
  f.packet(mg3test::mg2ImagePacket(1), toEnd, mg3test::kLengthToEnd);
  for (bool keepOpen : {true, false}) {
    Opened o = openFile(f.bytes(), keepOpen, false);
    ASSERT_EQ(o.status, QV_STATUS_SUCCESS);
    EXPECT_EQ(o.stream->isOpen(), keepOpen);
    EXPECT_EQ(o.stream->opens, 1);
    for (int id : {0, 1}) {
      QVIOStreamInf *window = nullptr;
      ASSERT_EQ(o.container->getMG2ImageStream(id, window), QV_STATUS_SUCCESS);
      std::unique_ptr<QVIOStreamInf> owned(window);
      // Handing out a window leaves the container's stream as it was, open or closed.
      EXPECT_EQ(o.stream->isOpen(), keepOpen);
      ASSERT_EQ(window->open(), QV_STATUS_SUCCESS);
      // 32 bytes are more than either image holds, so the count read shows where the window ends.
      // For image 0 it must stop after its 9 bytes, although the file goes on with the next
      // packet.
      Bytes got(32);
      got.resize(window->read(got.data(), 32));
      EXPECT_EQ(got, id == 0 ? sized : toEnd);
    }
    QVIOStreamInf *none = nullptr;
    EXPECT_EQ(o.container->getMG2ImageStream(7, none), QV_STATUS_MG3_INVALID_STATE);
    EXPECT_EQ(none, nullptr);
    // Asking for the size works on a closed stream too, and the stream is closed again afterwards.
    EXPECT_EQ(o.container->getStreamSize(), static_cast<int64_t>(f.bytes().size()));
    EXPECT_EQ(o.stream->isOpen(), keepOpen);
  }
}

// The generation-2 reader bounds its block tables by the window it is given: a window past the end of the
// file would let this 16 x 8 image's table of 2^28 blocks ask for gigabytes.
TEST(MG3FileSimpleContainer, AnEmbeddedImageThatClaimsMoreThanTheFileGetsNoWindow) {
  const Bytes mg2 = {'m',  's',  'i', 'd', 1,    0,    1,    0,   0, 0, 1, 0,
                     0,    0,    0,   0,   0,    0,    16,   0,   0, 0, 8,  // 1 band, 16 x 8
                     0,    0,    0,   29,  0xFF, 0xD3,                      // subband 0 at 29
                     0xFF, 0xAC, 5,   6,   0x0F, 0xFF, 0xFF, 0xFF};         // 2^28 blocks
  FileBuilder f;
  // The packet claims 2^40 bytes but carries 37. Opening the container still succeeds; the claim
  // is refused when the window is asked for.
  f.packet(mg3test::mg2ImagePacket(0), mg2, uint64_t(1) << 40);
  Opened o = openFile(f.bytes());
  ASSERT_EQ(o.status, QV_STATUS_SUCCESS);
  QVIOStreamInf *window = nullptr;
  EXPECT_EQ(o.container->getMG2ImageStream(0, window), QV_STATUS_MG3_READ_FAILED);
  EXPECT_EQ(window, nullptr);
  // Deleting null does nothing; this frees the window if the expectations above fail, as they do
  // not end the test.
  delete window;
}

TEST(MG3ImageSource, PresentsTheWholeImageOrItsCropRegion) {
  ImageHeader plain;
  plain.width = 100;
  plain.height = 75;
  plain.levels = 2;
  plain.subblockSize = 32;
  ImageHeader cropped = plain;
  // The corners are inclusive: columns 10 to 40 and rows 5 to 30 give the 31 x 26 pixels expected
  // below. The last number is the crop's own level count, which replaces the image's 2.
  cropped.crop = ImageHeader::Crop{10, 5, 40, 30, 1};
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload(plain));
  f.packet(mg3test::headerPacket(1), mg3test::headerPayload(cropped));
  f.packet(mg3test::metadataPacket(3, 1), mg3test::metadataPayload(properties(-5, 6, 3)));
  Opened o = openFile(f.bytes(), false, false);
  ASSERT_EQ(o.status, QV_STATUS_SUCCESS);

  MG3FileSimpleImageSource whole(o.container.get(), 0);
  ASSERT_EQ(whole.initialize(), QV_STATUS_SUCCESS);
  EXPECT_FALSE(o.stream->isOpen());
  EXPECT_EQ(whole.initialize(), QV_STATUS_MG3_INVALID_STATE);
  EXPECT_FALSE(whole.hasCropRegion());
  EXPECT_EQ(whole.getNumLevels(), 2);
  EXPECT_EQ(whole.getPresentedWidth(), 100u);
  EXPECT_EQ(whole.getPresentedHeight(), 75u);
  EXPECT_FALSE(whole.getProperties()->isGeoPresent());
  uint32_t w, h;
  ASSERT_EQ(whole.getSizeAtLevel(1, w, h), QV_STATUS_SUCCESS);
  EXPECT_EQ(w, 50u);
  // Sizes round up at each level: 75 rows halve to 37.5 and give 38. Likewise the crop's 31
  // columns become 16.
  EXPECT_EQ(h, 38u);

  MG3FileSimpleImageSource crop(o.container.get(), 1);
  ASSERT_EQ(crop.initialize(), QV_STATUS_SUCCESS);
  EXPECT_TRUE(crop.hasCropRegion());
  EXPECT_EQ(crop.getNumLevels(), 1);
  EXPECT_EQ(crop.getPresentedWidth(), 31u);
  EXPECT_EQ(crop.getPresentedHeight(), 26u);
  EXPECT_EQ(crop.getProperties()->getGeo(MG3ImageProperties::X_ORIGIN), -5);
  ASSERT_EQ(crop.getSizeAtLevel(0, w, h), QV_STATUS_SUCCESS);
  EXPECT_EQ(w, 31u);
  EXPECT_EQ(h, 26u);
  ASSERT_EQ(crop.getSizeAtLevel(1, w, h), QV_STATUS_SUCCESS);
  EXPECT_EQ(w, 16u);
  EXPECT_EQ(h, 13u);
  MG3Rect out;
  // Regions count from the corner of the crop, not of the full image: the whole crop maps to
  // itself, without the offset of 10 and 5.
  ASSERT_EQ(crop.mapRegion(MG3Rect(0, 0, 30, 25), 0, out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out, MG3Rect(0, 0, 30, 25));
  // At level 1 the inclusive corners are halved and rounded down: 2 becomes 1 and 9 becomes 4.
  ASSERT_EQ(crop.mapRegion(MG3Rect(2, 2, 9, 9), 1, out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out, MG3Rect(1, 1, 4, 4));

  MG3FileSimpleImageSource missing(o.container.get(), 4);
  EXPECT_EQ(missing.initialize(), QV_STATUS_MG3_INVALID_STATE);
  // A source that failed to initialize can still be asked for its levels, and answers 0.
  EXPECT_EQ(missing.getNumLevels(), 0);
}
