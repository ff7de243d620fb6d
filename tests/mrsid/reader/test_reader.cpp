// The MrSID reader over files: recognition and routing by magic and version byte, the generation-2
// file, an MG2 image inside a container, a generation-3 image, several images as a mosaic, the
// memory-usage lowering and world files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

#include "MG2TestWriter.h"
#include "MG3TestWriter.h"
#include "MrSIDImageStageManager.h"
#include "MrSIDSamples.h"
#include "QVIGeoCoord.h"
#include "QVIMosaicFilter.h"
#include "QVIOStreamUtils.h"
#include "QVStatusData.h"
#include "ReaderFixtures.h"
#include "mg2/MG2ImageReader.h"
#include "mg3/MG3SingleImageReader.h"

using namespace readertest;

namespace {

// Most of the tests here build a file in memory with the test writers, put it in a temporary
// folder, open it through the reader and compare the result with a second source. That source is
// the samples the writer was given, the generation's own reader, or the same image in a bare file.
// The reader leads to its stage manager, whose image records tell what was found, and to one image
// reader or a mosaic as the previous stage. Opening must succeed before any of these are looked
// at, which is why its status is asserted first wherever the test goes on to read pixels.
enum class Route { None, MG2, MG3 };

// 70 x 53 pixels, three bands, two levels. The sides are neither equal nor powers of two, so
// swapped dimensions or a rounding slip in the levels would show.
Bytes mg2File() { return sidsamples::writeMG2Sample({70, 53, 3, 2, 0}); }

// 40 x 30 pixels, one band of 16-bit samples, two levels.
Bytes mg3File() { return mg3test::writeLosslessFile(sidsamples::mg3Sample(40, 30, 1, 16, 2)); }

// Takes the bytes by value, so the caller's file stays as it was. The position must lie inside the
// file, since nothing is appended.
Bytes withByte(Bytes bytes, size_t at, uint8_t value) {
  bytes[at] = value;
  return bytes;
}

// A mosaic also gives None, because both getters return null once several images are combined. The
// answer therefore tells something only about files of one image.
Route routeOf(const MrSIDImageReader &reader) {
  if (reader.getMG2Reader()) return Route::MG2;
  return reader.getMG3Reader() ? Route::MG3 : Route::None;
}

}  // namespace

// Sniffing and opening are checked separately because they may disagree: sniffing looks no further
// than the magic and version byte. A container without images sniffs as generation 3 yet fails to
// open with QV_STATUS_OUT_OF_RANGE.
TEST(MrSIDImageReader, SniffsAndRoutesByMagicAndVersionByte) {
  const struct {
    const char *name;
    Bytes bytes;
    QVStatusCode opened;
    Route route;
    QVStatusCode sniffed;
    int generation;
  } cases[] = {
      {"empty file", {}, QV_STATUS_NOT_MRSID, Route::None, QV_STATUS_NOT_MRSID, 0},
      {"shorter than eight bytes",
       {'m', 's', 'i', 'd', 1, 0, 1},
       QV_STATUS_NOT_MRSID,
       Route::None,
       QV_STATUS_NOT_MRSID,
       0},
      {"another magic", withByte(mg2File(), 0, 'M'), QV_STATUS_NOT_MRSID, Route::None, QV_STATUS_NOT_MRSID, 0},
      {"version byte 0", withByte(mg2File(), 4, 0), QV_STATUS_NOT_MRSID, Route::None, QV_STATUS_NOT_MRSID, 0},
      {"version byte 4", withByte(mg3File(), 4, 4), QV_STATUS_NOT_MRSID, Route::None, QV_STATUS_NOT_MRSID, 0},
      {"version byte 1", mg2File(), QV_STATUS_SUCCESS, Route::MG2, QV_STATUS_SUCCESS, 2},
      // Version 2 goes to the generation-2 reader too, which reads versions up to 1.1 only.
      {"version byte 2", withByte(mg2File(), 4, 2), QV_STATUS_MG2_UNSUPPORTED_VERSION, Route::None, QV_STATUS_SUCCESS,
       2},
      {"version byte 3", mg3File(), QV_STATUS_SUCCESS, Route::MG3, QV_STATUS_SUCCESS, 3},
      {"container without images", mg3test::fileHeader(), QV_STATUS_OUT_OF_RANGE, Route::None, QV_STATUS_SUCCESS, 3},
  };
  // The cases share one folder and one file name, so each case overwrites the file of the case
  // before.
  TempFolder folder;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFile(folder, "image.sid", c.bytes);
    OpenedReader opened(path);
    EXPECT_EQ(opened.status, c.opened);
    if (c.opened == QV_STATUS_SUCCESS) {
      EXPECT_EQ(routeOf(*opened.reader), c.route);
      // Filled with 9 so that a getter which left a value unset could not pass. The four numbers
      // must be bytes 4 to 7 of the file, right behind the four bytes of magic.
      uint8_t version[4] = {9, 9, 9, 9};
      opened.reader->getVersion(version[0], version[1], version[2], version[3]);
      EXPECT_EQ(Bytes(version, version + 4), Bytes(c.bytes.begin() + 4, c.bytes.begin() + 8));
    }
    // Starts at -1, which no case expects, so the 0 of a refused file proves that sniffing writes
    // the generation on failure too.
    int generation = -1;
    EXPECT_EQ(MrSIDImageReader::sniffFile(QVFilePath(path.c_str()), generation), c.sniffed);
    EXPECT_EQ(generation, c.generation);
  }
}

// The two entry points report a missing file differently: opening says that the file could not be
// opened, while sniffing answers as for a file of another format, with generation 0.
TEST(MrSIDImageReader, MissingFileCannotBeOpened) {
  TempFolder folder;
  OpenedReader opened(folder.file("missing.sid"));
  EXPECT_EQ(opened.status, QV_STATUS_FILE_OPEN_FAILED);
  // Nothing initialises the status data store, so the path is not kept.
  QVStatusCode recorded = QV_STATUS_SUCCESS;
  EXPECT_EQ(QVStatusData::popStatus(recorded), QV_STATUS_STATUS_DATA_UNAVAILABLE);
  int generation = -1;
  EXPECT_EQ(MrSIDImageReader::sniffFile(QVFilePath(folder.file("missing.sid").c_str()), generation),
            QV_STATUS_NOT_MRSID);
  EXPECT_EQ(generation, 0);
}

TEST(MrSIDImageReader, SniffingAStreamLeavesItAtTheStart) {
  std::unique_ptr<QVIOStreamInf> stream(QVIOStreamUtils::newMemoryStream());
  const Bytes bytes = mg3File();
  ASSERT_EQ(stream->write(bytes.data(), uint32_t(bytes.size())), bytes.size());
  // Writing leaves the position behind the last byte, so the stream is rewound before it is
  // sniffed.
  ASSERT_EQ(stream->seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  int generation = 0;
  EXPECT_EQ(MrSIDImageReader::sniffStream(*stream, generation), QV_STATUS_SUCCESS);
  EXPECT_EQ(generation, 3);
  // The position must be back at 0 so that a caller can hand the same stream to a reader after
  // sniffing it.
  EXPECT_EQ(stream->tell(), 0);
  stream->close();
}

TEST(MrSIDImageReader, GenerationTwoFileDecodesAsItsOwnReaderDoes) {
  TempFolder folder;
  const std::string path = writeFile(folder, "rgb.sid", mg2File());
  OpenedReader opened(path);
  ASSERT_EQ(opened.status, QV_STATUS_SUCCESS);
  MrSIDImageReader &reader = *opened.reader;
  ASSERT_NE(reader.getMG2Reader(), nullptr);
  EXPECT_EQ(reader.getMosaic(), nullptr);
  // With one image and no mosaic, the image's own reader is the stage directly below.
  EXPECT_EQ(reader.getPreviousStage(), reader.getMG2Reader());
  EXPECT_EQ(reader.getPreviousStage()->getStripHeight(), 64u);
  EXPECT_EQ(reader.getNumLevels(), 2);
  const MrSIDImageStageManager &manager = *reader.getStageManager();
  EXPECT_TRUE(manager.hasMG2Images());
  EXPECT_FALSE(manager.hasMG3Images());
  // A bare generation-2 file has no packets, so there is no container, but the manager still keeps
  // an image record for it. An index past the last record gives null.
  EXPECT_EQ(manager.getContainer(), nullptr);
  ASSERT_NE(manager.getImageRecord(0), nullptr);
  EXPECT_EQ(manager.getImageRecord(0)->kind, MrSIDImageStageManager::kKindMG2);
  EXPECT_EQ(manager.getImageRecord(0)->levels, 2);
  EXPECT_EQ(manager.getImageRecord(1), nullptr);

  // The reader under test wraps an MG2ImageReader, so a second one opened directly on the same
  // file serves as the oracle for pixels at each level.
  QVIRef<MG2ImageReader> direct;
  direct.adopt(MG2ImageReader::create());
  ASSERT_EQ(direct->initializeFromFile(QVFilePath(path.c_str()), false, 1, 3), QV_STATUS_SUCCESS);
  // The bound is inclusive: two levels mean three sizes, the full image at level 0 and two
  // reductions.
  for (int level = 0; level <= 2; ++level) {
    SCOPED_TRACE(level);
    const Decoded whole = decodeLevel(reader, level);
    ASSERT_EQ(whole.status, QV_STATUS_SUCCESS);
    EXPECT_TRUE(whole == decodeLevel(*direct, level));
  }
  // The region starts away from the origin and ends inside the image, at column 44 of 70 and row
  // 49 of 53, so strips must be cut on all sides.
  const QVIScene region(13, 9, 31, 40, 1.0);
  EXPECT_TRUE(decodeScene(reader, region) == decodeScene(*direct, region));
  // The writer codes 8-bit images exactly at full size.
  const Decoded whole = decodeLevel(reader, 0);
  // Pixels are interleaved by band: band 2 of pixel 5 is at 5 * 3 + 2 = 17. This compares with the
  // source samples themselves, so a mistake shared by both readers would still be found.
  for (uint16_t band = 0; band < 3; ++band) {
    const std::vector<int32_t> source = sidsamples::pattern(70, 53, band, 255);
    for (size_t i = 0; i < source.size(); ++i) ASSERT_EQ(whole.pixels[i * 3 + band], source[i]) << band << " " << i;
  }
}

// The payload of the MG2Image packet is a whole generation-2 file, so its pixels must match those
// of the same bytes opened on their own.
TEST(MrSIDImageReader, GenerationTwoImageInAContainerDecodesAsTheBareFile) {
  TempFolder folder;
  const Bytes bare = mg2File();
  OpenedReader reference(writeFile(folder, "bare.sid", bare));
  ASSERT_EQ(reference.status, QV_STATUS_SUCCESS);
  for (const bool lengthToEnd : {false, true}) {
    SCOPED_TRACE(lengthToEnd ? "payload length of all ones" : "payload length given");
    mg3test::FileBuilder file;
    // Without an explicit length the builder gives the payload's own. The other form declares that
    // the payload runs to the end of the file, which covers the same bytes here because no packet
    // follows.
    file.packet(mg3test::mg2ImagePacket(0), bare,
                lengthToEnd ? std::optional<uint64_t>(mg3test::kLengthToEnd) : std::nullopt);
    OpenedReader opened(writeFile(folder, "inside.sid", file.bytes()));
    ASSERT_EQ(opened.status, QV_STATUS_SUCCESS);
    ASSERT_NE(opened.reader->getMG2Reader(), nullptr);
    const MrSIDImageStageManager &manager = *opened.reader->getStageManager();
    // Unlike the bare file, this one has a container, though the image still goes to the
    // generation-2 reader.
    EXPECT_NE(manager.getContainer(), nullptr);
    EXPECT_TRUE(manager.hasMG2Images());
    EXPECT_FALSE(manager.hasMG3Images());
    EXPECT_EQ(opened.reader->getNumLevels(), 2);
    for (int level = 0; level <= 2; ++level) {
      const Decoded inside = decodeLevel(*opened.reader, level);
      ASSERT_EQ(inside.status, QV_STATUS_SUCCESS) << level;
      EXPECT_TRUE(inside == decodeLevel(*reference.reader, level)) << level;
    }
  }
}

TEST(MrSIDImageReader, GenerationThreeFileDecodesToItsPixels) {
  TempFolder folder;
  const mg3test::LosslessImage image = sidsamples::mg3Sample(40, 30, 1, 16, 2);
  OpenedReader opened(writeFile(folder, "grey16.sid", mg3test::writeLosslessFile(image)));
  ASSERT_EQ(opened.status, QV_STATUS_SUCCESS);
  ASSERT_NE(opened.reader->getMG3Reader(), nullptr);
  EXPECT_EQ(opened.reader->getMG2Reader(), nullptr);
  EXPECT_EQ(opened.reader->getNumLevels(), 2);
  const MrSIDImageStageManager::ImageRecord &record = *opened.reader->getStageManager()->getImageRecord(0);
  EXPECT_EQ(record.kind, MrSIDImageStageManager::kKindMG3);
  EXPECT_EQ(record.subblockSize, 16u);
  EXPECT_FALSE(record.hasPlaneValues);
  const Decoded whole = decodeLevel(*opened.reader, 0);
  ASSERT_EQ(whole.status, QV_STATUS_SUCCESS);
  const std::vector<int32_t> &source = image.pixels[0].values;
  // A 16-bit sample takes two bytes of the decoded buffer, so 1200 samples make 2400 bytes.
  ASSERT_EQ(whole.pixels.size(), source.size() * 2);
  // The low byte comes first: bytes 44 and 1 make 44 | 1 << 8 = 300. The shift binds tighter than
  // the or, so no brackets are needed.
  for (size_t i = 0; i < source.size(); ++i)
    ASSERT_EQ(whole.pixels[2 * i] | whole.pixels[2 * i + 1] << 8, source[i]) << i;
}

// Two grey images side by side (the right one placed 40 pixels east) and a mixed container.
TEST(MrSIDImageReader, SeveralImagesMakeAMosaicWithTheLargestLevelCount) {
  // The index becomes the image id in the packets, and x is where the tile's first column lies.
  // With y 29 and a step of -1 a row, the last of the 30 rows lies at y 0.
  const auto tile = [](uint32_t index, uint8_t levels, double x) {
    mg3test::LosslessImage image = sidsamples::mg3Sample(40, 30, 1, 8, levels);
    image.planeset.image = index;
    image.record = mg3test::PropertiesRecord{};
    image.record->geo = std::vector<double>{x, 29, 0, 0, 1, -1};
    return image;
  };
  // The level counts differ so that the mosaic's count of 3 can only come from the larger one, and
  // not from the first image.
  const mg3test::LosslessImage left = tile(0, 1, 0), right = tile(1, 3, 40);
  mg3test::FileBuilder file;
  file.raw(mg3test::writeMG3Packets(mg3test::losslessContent(left)));
  file.raw(mg3test::writeMG3Packets(mg3test::losslessContent(right)));
  TempFolder folder;
  OpenedReader opened(writeFile(folder, "two.sid", file.bytes()));
  ASSERT_EQ(opened.status, QV_STATUS_SUCCESS);
  MrSIDImageReader &reader = *opened.reader;
  ASSERT_NE(reader.getMosaic(), nullptr);
  EXPECT_EQ(reader.getPreviousStage(), reader.getMosaic());
  EXPECT_EQ(reader.getMG2Reader(), nullptr);
  EXPECT_EQ(reader.getMG3Reader(), nullptr);
  EXPECT_EQ(reader.getNumLevels(), 3);
  const MrSIDImageStageManager &manager = *reader.getStageManager();
  EXPECT_EQ(manager.getNumStages(), 2u);
  // The records keep each image's own level count; only the reader reports the largest.
  EXPECT_EQ(manager.getImageRecord(0)->levels, 1);
  EXPECT_EQ(manager.getImageRecord(1)->levels, 3);
  // Looks up by image id, not by position. An id that the file does not hold gives 0xFFFFFFFF, so
  // a caller must test for that before using the result as an index.
  EXPECT_EQ(manager.findImageIndex(1), 1u);
  EXPECT_EQ(manager.findImageIndex(7), 0xFFFFFFFFu);
  EXPECT_EQ(reader.getWidth(), 80u);
  EXPECT_EQ(reader.getHeight(), 30u);
  const Decoded whole = decodeScene(reader, QVIScene(0, 0, 80, 30, 1.0));
  ASSERT_EQ(whole.status, QV_STATUS_SUCCESS);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 80; ++x) {
      // Columns 0 to 39 come from the left tile and the others from the right one. The remainder
      // gives the column inside the tile: x 45 is column 5 of the right tile.
      const mg3test::Plane &source = (x < 40 ? left : right).pixels[0];
      ASSERT_EQ(whole.pixels[size_t(y) * 80 + x], source.at(x % 40, y)) << x << "," << y;
    }

  mg3test::FileBuilder mixed;
  mixed.raw(mg3test::writeMG3Packets(mg3test::losslessContent(right)));
  // This image takes id 0 because the generation-3 one above already has id 1. Its 2 levels
  // against the other's 3 make the mosaic report 3.
  mixed.packet(mg3test::mg2ImagePacket(0), sidsamples::writeMG2Sample({40, 30, 1, 2, 0}));
  OpenedReader both(writeFile(folder, "mixed.sid", mixed.bytes()));
  ASSERT_EQ(both.status, QV_STATUS_SUCCESS);
  EXPECT_NE(both.reader->getMosaic(), nullptr);
  EXPECT_TRUE(both.reader->getStageManager()->hasMG2Images());
  EXPECT_TRUE(both.reader->getStageManager()->hasMG3Images());
  EXPECT_EQ(both.reader->getNumLevels(), 3);
}

// One grey generation-3 image of a file: its size, levels, crop and place in the mosaic.
struct DecodedImage {
  // Not explicit, so that the case table can write an image as a plain braced list; crop and place
  // may be left out.
  DecodedImage(uint32_t w, uint32_t h, uint8_t l, std::optional<mg3test::ImageHeader::Crop> c = {}, double at = 0)
      : width(w), height(h), levels(l), crop(c), x(at) {}
  uint32_t width, height;
  uint8_t levels;
  std::optional<mg3test::ImageHeader::Crop> crop;
  // Where the first column lies, in units of one pixel: 40 puts an image right beside a first one
  // that is 40 wide.
  double x;
};

// levels is what the reader declares, decoded the coarsest level it can really make. A decoded of
// 0 is ambiguous alone, so fullSize tells whether level 0 itself can be made.
struct DecodedLevelsCase {
  const char *name;
  std::vector<DecodedImage> images;
  int levels, decoded;
  bool fullSize;
};

// Of 40 x 30 at 4 levels the coarsest, 3 x 2, is not synthesised, of 40 x 12 the two coarsest (5 x 2
// and 3 x 1); of 40 x 40 cropped at level 1 (4 levels left of 5), the crop's level 4 is the stored
// image's level 5, 2 x 2. A file decodes what each of its images decodes, and nothing of an image
// that is not made at full size.
TEST(MrSIDImageReader, DecodesTheLevelsThatEveryImageMakes) {
  const mg3test::ImageHeader::Crop atLevelOne{2, 1, 18, 17, 1};
  // A mosaic declares the largest level count but decodes only as far as its weakest image. In
  // mosaicOfAWholeOneAndAShortOne both images decode 2 levels, one of 2 and one of 4, giving 4
  // declared and 2 decoded. Two cases hold the same images in opposite order, since the answer
  // must not depend on which comes first.
  const DecodedLevelsCase cases[] = {
      {"allLevels", {{40, 30, 2}}, 2, 2, true},
      {"coarsestTooSmall", {{40, 30, 4}}, 4, 3, true},
      {"cropLevelCounts", {{40, 40, 5, atLevelOne}}, 4, 3, true},
      {"rowsTooFew", {{64, 2, 1}}, 1, 0, false},
      {"mosaicOfTheLeastDecoded", {{40, 30, 4}, {40, 12, 4, {}, 40}}, 4, 2, true},
      {"mosaicLeastFirst", {{40, 12, 4}, {40, 30, 4, {}, 40}}, 4, 2, true},
      {"mosaicOfAWholeOneAndAShortOne", {{40, 30, 2}, {40, 12, 4, {}, 40}}, 4, 2, true},
      {"mosaicWithATileNotMade", {{40, 30, 2}, {40, 2, 1, {}, 40}}, 2, 0, false},
  };
  TempFolder folder;
  for (const DecodedLevelsCase &c : cases) {
    SCOPED_TRACE(c.name);
    mg3test::FileBuilder file;
    for (uint32_t index = 0; index < c.images.size(); ++index) {
      const DecodedImage &d = c.images[index];
      mg3test::LosslessImage image = sidsamples::mg3Sample(d.width, d.height, 1, 8, d.levels);
      image.header.crop = d.crop;
      // Each image needs an id of its own, or the file would not hold them as separate images.
      image.planeset.image = index;
      image.record = mg3test::PropertiesRecord{};
      // The y is that of the top row, so images of different heights line up at the top: one of 12
      // rows spans y 29 down to 18.
      image.record->geo = std::vector<double>{d.x, 29, 0, 0, 1, -1};
      file.raw(mg3test::writeMG3Packets(mg3test::losslessContent(image)));
    }
    OpenedReader opened(writeFile(folder, "levels.sid", file.bytes()));
    ASSERT_EQ(opened.status, QV_STATUS_SUCCESS);
    MrSIDImageReader &reader = *opened.reader;
    EXPECT_EQ(reader.getNumLevels(), c.levels);
    EXPECT_EQ(reader.getNumDecodedLevels(), c.decoded);
    EXPECT_EQ(reader.decodesFullSize(), c.fullSize);
    // What the decoder makes, it reads; the next level it does not.
    if (c.fullSize) {
      EXPECT_EQ(decodeLevel(reader, c.decoded).status, QV_STATUS_SUCCESS);
    }
    // Two cases must fail: the level just beyond the last decoded one, when the file declares it,
    // and level 0 when full size cannot be made. For coarsestTooSmall level 3 reads and level 4
    // does not; allLevels has no further level to try.
    if (!c.fullSize || c.decoded < c.levels) {
      EXPECT_NE(decodeLevel(reader, c.fullSize ? c.decoded + 1 : 0).status, QV_STATUS_SUCCESS);
    }
  }
}

// The plane index of a 131072 x 131072 image of 64-sample subblocks takes 1 GiB by estimate.
TEST(MrSIDImageReader, LargeEstimateLowersAutomaticMemoryUse) {
  // Writes only a header and a one-byte plane payload, so a huge image costs a tiny file. That is
  // enough because the test opens the image and never decodes it. At side 131072 there are 2048 x
  // 2048 = 4,194,304 subblocks at full size.
  const auto fileOf = [](uint32_t side) {
    mg3test::ImageHeader header;
    header.width = header.height = side;
    header.subblockSize = 64;
    mg3test::FileBuilder file;
    file.packet(mg3test::headerPacket(0), mg3test::headerPayload(header));
    file.packet(mg3test::planesetPacket(0), mg3test::planesetPayload(5, 0, Bytes{0x20}));
    return file.bytes();
  };
  // Only a request of 1 may be changed, and only for the large image, where it becomes 2. An
  // explicit 3 stays 3 whatever the estimate.
  const struct {
    const char *name;
    uint32_t side;
    int32_t asked, used;
  } cases[] = {
      {"small image", 64, 1, 1},
      {"large image", 131072, 1, 2},
      {"large image with full memory asked for", 131072, 3, 3},
  };
  TempFolder folder;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFile(folder, "image.sid", fileOf(c.side));
    QVIRef<MrSIDImageStageManager> manager;
    manager.adopt(MrSIDImageStageManager::create());
    ASSERT_EQ(manager->initialize(QVFilePath(path.c_str()), c.asked, 3), QV_STATUS_SUCCESS);
    EXPECT_EQ(manager->getMemoryUsage(), c.used);
    // Lowering the memory usage must leave the stream usage as it was asked for.
    EXPECT_EQ(manager->getStreamUsage(), 3);
    // The reader takes the manager's usage, and so does the image reader it makes.
    OpenedReader opened(path, false, c.asked);
    ASSERT_EQ(opened.status, QV_STATUS_SUCCESS);
    EXPECT_EQ(opened.reader->getMemoryUsage(), c.used);
    // The lowered value has to reach the image reader as well, or it would go on working with the
    // usage first asked for.
    EXPECT_EQ(opened.reader->getMG3Reader()->getMemoryUsage(), c.used);
  }
}

TEST(MrSIDImageReader, WorldFileReplacesThePlacementOnlyWhenAsked) {
  TempFolder folder;
  const std::string path = writeFile(folder, "placed.sid", mg2File());
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // reader looks for the world file. It shares the image's base name.
  std::ofstream(folder.file("placed.sdw")) << "2\n0.5\n0.25\n-2\n1000\n2000\n";
  // The world file lists the x step, the two rotation terms, the y step and then the position,
  // while the constructor takes the position first, then both steps, then the rotations.
  const QVIGeoCoord placed(1000, 2000, 2, -2, 0.5, 0.25, nullptr);
  // An image without a placement has its lower-left pixel at the origin.
  const QVIGeoCoord unplaced(0, 52, 1, -1, 0, 0, nullptr);

  OpenedReader asked(path, true);
  ASSERT_EQ(asked.status, QV_STATUS_SUCCESS);
  EXPECT_EQ(*asked.reader->getGeoCoord(), placed);
  // The placement counts as default only when it was made up for want of another, so reading a
  // world file must clear this.
  EXPECT_FALSE(asked.reader->isDefaultGeoCoord());
  OpenedReader notAsked(path, false);
  ASSERT_EQ(notAsked.status, QV_STATUS_SUCCESS);
  EXPECT_EQ(*notAsked.reader->getGeoCoord(), unplaced);
  EXPECT_TRUE(notAsked.reader->isDefaultGeoCoord());

  // A stream the caller hands over is read the same way; one that does not parse changes nothing.
  for (const char *text : {"2\n0.5\n0.25\n-2\n1000\n2000\n", "2\n0.5\n"}) {
    std::unique_ptr<QVIOStreamInf> file(QVIOStreamUtils::openForRead(path.c_str()));
    std::unique_ptr<QVIOStreamInf> world(QVIOStreamUtils::newMemoryStream());
    world->write(text, uint32_t(std::strlen(text)));
    // Rewound so that the reader finds the text, as writing left the position at its end.
    world->seek(0, QV_SEEK_FROM_START);
    QVIRef<MrSIDImageReader> reader;
    reader.adopt(MrSIDImageReader::create());
    // Opening succeeds for the short text too: a world file that cannot be parsed does not fail
    // the image.
    ASSERT_EQ(reader->initializeFromStream(file.get(), world.get(), 1, 3), QV_STATUS_SUCCESS) << text;
    // The length tells the texts apart: the full one has 24 characters, the cut one 6.
    EXPECT_EQ(*reader->getGeoCoord(), std::strlen(text) > 10 ? placed : unplaced) << text;
    // The reader was given plain pointers to both streams, so it is released before they are
    // closed.
    reader.reset();
    world->close();
    file->close();
  }
}
