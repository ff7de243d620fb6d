/*
 * Opens generation-2 files built in memory and checks what the reader reports about them and which
 * status it answers. A typical test encodes a random grey image with greyContents, alters the
 * contents or the written bytes, and lets OpenImage run the reader over the result. The metadata
 * block decides much of the outcome: dither, sample type and placement can come from it, and a cut
 * inside it refuses the file. The later tests turn to the stream: left open or closed, throwing
 * when it is opened again, or holding cut and damaged bytes.
 */
#include "MG2Fixtures.h"

#include <stdexcept>

#include "ClassicalBlockWriter.h"
#include "QVIMetadataDatabase.h"
#include "QVIGeoCoord.h"
#include "QVMath.h"

using namespace MG2Test;

namespace {

// Gives the contents rather than the bytes, so that a caller can still change the bands or the
// crop before writeMG2File lays them out. The seed is fixed, so two calls with the same number of
// levels describe the same pixels. An empty vector means a file without metadata.
MG2FileContents greyContents(uint32_t levels, std::vector<uint8_t> metadata) {
  MG2EncodeOptions o = options(levels);
  o.layout.metadata = std::move(metadata);
  return encodeImage(randomImage(40, 24, 1, 9), o);
}

// The width and height are those at the given magnification, not the full size. The ASSERT leaves
// only this helper, so the calling test goes on after it fails.
void expectVersionAndSize(MG2ImageReader &reader, const std::vector<uint8_t> &version, double magnification,
                          int32_t width, int32_t height) {
  // The 9s are no part of an expected version, so a byte that getVersion leaves unwritten shows
  // up.
  uint8_t bytes[4] = {9, 9, 9, 9};
  reader.getVersion(bytes[0], bytes[1], bytes[2], bytes[3]);
  EXPECT_EQ(version, std::vector<uint8_t>(bytes, bytes + 4));
  int32_t w = 0, h = 0;
  ASSERT_EQ(QV_STATUS_SUCCESS, reader.getSizeAtMagnification(magnification, w, h));
  EXPECT_EQ(width, w);
  EXPECT_EQ(height, h);
}

TEST(MG2ImageReader, DescribesTheImage) {
  std::vector<uint8_t> withMetadata = writeMG2File(greyContents(3, mg2Metadata(true)));
  std::vector<uint8_t> notD1 = withMetadata;
  // The metadata block ends the file and its marker stands just before it, so this byte is the D1
  // of FF D1. With D9 there the reader passes over the block and still opens the image.
  notD1[notD1.size() - mg2Metadata(true).size() - 1] = 0xD9;
  metadatatest::ClassicalBlockWriter broken;
  // The readable record comes first, because it is the one that must survive when the reader gives
  // up on the next.
  broken.numeric<uint8_t>("IMAGE::NO_DITHER", metadatatest::ClassicalBlockWriter::UINT8, {0}, {});
  broken.raw("IMAGE::BROKEN", 4, 1, 0, {}, {1, 2});
  MG2FileContents twoBands = greyContents(1, mg2Metadata(true));
  // Each subband gets a second band with its own factor, so that the file agrees with its band
  // count and is refused for that count, not for data that it lacks.
  twoBands.bands = 2;
  for (MG2SubbandData &s : twoBands.subbands) {
    s.bands.push_back(s.bands[0]);
    s.quantFactors.push_back(s.quantFactors[0]);
  }
  // The case with offset 0 overwrites the four bytes at 65: 23 bytes of version, counts and size
  // come first, then ten subband offsets of 4 bytes (3 x 3 + 1 for three levels), then two marker
  // bytes.
  const struct {
    const char *name;
    std::vector<uint8_t> bytes;
    QVStatusCode status;
    bool dither;
    // Whether the no-dither item reached the metadata database; in the cases that open it is the
    // opposite of dither.
    bool hasMetadataItems;
  } cases[] = {
      {"no metadata offset", writeMG2File(greyContents(3, {})), QV_STATUS_SUCCESS, true, false},
      {"IMAGE::NO_DITHER", withMetadata, QV_STATUS_SUCCESS, false, true},
      {"an offset whose bytes are not FF D1", notD1, QV_STATUS_SUCCESS, true, false},
      {"FF D0 with offset 0", Bytes{withMetadata}.withUint32(23 + 4 * 10 + 2, 0).data, QV_STATUS_SUCCESS, true, false},
      {"a broken block keeps the records read so far", writeMG2File(greyContents(3, broken.data())), QV_STATUS_SUCCESS,
       false, true},
      {"two bands", writeMG2File(twoBands), QV_STATUS_FILE_UNSUPPORTED_COLORSPACE, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    OpenImage open(c.bytes);
    ASSERT_EQ(c.status, open.status);
    if (c.status != QV_STATUS_SUCCESS) continue;
    EXPECT_EQ(c.dither, open.reader->getDither());
    EXPECT_EQ(c.hasMetadataItems, open.reader->getMetadata()->hasTag(QVI_TAG_IMAGE_NO_DITHER));
    EXPECT_EQ(40u, open.reader->getWidth());
    EXPECT_EQ(24u, open.reader->getHeight());
    EXPECT_EQ(3, open.reader->getNumLevels());
    // Three levels halve the image three times, hence 1/8; the upper limit on the next line is 2
    // to the power 20.
    EXPECT_EQ(0.125, open.reader->getMinMagnification());
    EXPECT_EQ(1048576.0, open.reader->getMaxMagnification());
    EXPECT_EQ(int64_t(c.bytes.size()), open.reader->getFileSize());
    // The input name is there even in the cases whose metadata is absent or passed over, so it
    // does not depend on the block.
    EXPECT_TRUE(open.reader->getMetadata()->hasTag(QVI_TAG_IMAGE_INPUT_NAME));
    expectVersionAndSize(*open.reader, {1, 0, 1, 0}, 0.25, 10, 6);
    int32_t w = 0, h = 0;
    // A magnification of 1/16 lies below the minimum of 1/8. The scene after it covers columns 30
    // to 49 of an image whose last column is 39.
    EXPECT_EQ(QV_STATUS_OUT_OF_RANGE, open.reader->getSizeAtMagnification(0.0625, w, h));
    EXPECT_EQ(QV_STATUS_MG2_REGION_OUTSIDE, open.reader->beginDecode(QVIScene(30, 0, 20, 10, 1.0)));
  }
}

TEST(MG2ImageReader, ACropPresentsPartOfALevel) {
  MG2FileContents contents = greyContents(3, mg2Metadata(true, 1));
  const std::vector<uint8_t> full = writeMG2File(contents);
  contents.layout.hasCrop = true;
  // Left, top, right, bottom and level, with both corners included: columns 2 to 15 and rows 1 to
  // 9 of level 1 make 14 x 9. That level becomes the full size of the reader, which leaves 3 - 1 =
  // 2 levels below it.
  const uint32_t crop[5] = {2, 1, 15, 9, 1};
  std::copy(crop, crop + 5, contents.layout.crop);
  OpenImage open(writeMG2File(contents));
  ASSERT_EQ(QV_STATUS_SUCCESS, open.status);
  EXPECT_EQ(14u, open.reader->getWidth());
  EXPECT_EQ(9u, open.reader->getHeight());
  EXPECT_EQ(2, open.reader->getNumLevels());
  EXPECT_EQ(0.25, open.reader->getMinMagnification());
  // The crop changes the version bytes too, and the odd height of 9 rounds up to 5 at half size.
  expectVersionAndSize(*open.reader, {1, 1, 0, 0}, 0.5, 7, 5);

  OpenImage whole(full);
  // Level 0 of the cropped file is level 1 of the uncropped one, so pixel (x, y) here is (x + 2, y
  // + 1) there. Float samples keep a rounding from hiding a difference.
  const Decoded reference = decodeWhole(*whole.reader, QVI_SAMPLE_FLOAT32, 1);
  const Decoded cropped = decodeWhole(*open.reader, QVI_SAMPLE_FLOAT32);
  ASSERT_EQ(QV_STATUS_SUCCESS, cropped.status);
  for (uint32_t y = 0; y < 9; ++y)
    for (uint32_t x = 0; x < 14; ++x) ASSERT_EQ(reference.at(x + 2, y + 1), cropped.at(x, y));
}

// The metadata block ends an MG2 file, so a download that stopped early cuts it. A cut anywhere in it
// (here a 16-bit grey image whose IMAGE::DATA_TYPE comes before its IMAGE::NO_DITHER) refuses the image,
// which would otherwise come out as 8-bit or dithered; an item that cannot be parsed in a whole file
// still leaves the image with the items before it.
TEST(MG2ImageReader, AFileCutInsideItsMetadataBlockIsRefused) {
  using Writer = metadatatest::ClassicalBlockWriter;
  Writer block;
  block.numeric<uint32_t>("IMAGE::DATA_TYPE", Writer::UINT32, {2}, {});
  // This size includes the block's own 4-byte header, so the cuts in the second item, counted from
  // here, do not add the header again.
  const size_t dataType = block.data().size();
  block.numeric<uint8_t>("IMAGE::NO_DITHER", Writer::UINT8, {0}, {});
  const size_t noDither = block.data().size();
  // Copied before the end record is written, so that the broken item can stand between the good
  // items and the end.
  Writer unparseable = block;
  block.endRecord();
  unparseable.raw("IMAGE::BROKEN", 4, 1, 0, {}, {7}).endRecord();

  const MG2SourceImage image = randomImage(40, 24, 1, 5);
  MG2EncodeOptions o = options(2);
  o.layout.metadata = block.data();
  const std::vector<uint8_t> whole = writeMG2Image(image, o);
  o.layout.metadata = unparseable.data();
  const std::vector<uint8_t> broken = writeMG2Image(image, o);
  const size_t blockStart = whole.size() - block.data().size();
  // Record layout: a 4-byte lead, the name and its 0, then type, count and numDims of 4 bytes each.
  const size_t header = 4, lead = 4, nameOfDataType = 17, nameOfNoDither = 17;
  // After a name come type, count and numDims at bytes 0, 4 and 8, so 6 bytes past the first name
  // is inside the count and 10 past the second is inside numDims. The cut just before the end item
  // leaves both items whole; only the missing end gives it away.
  const struct {
    const char *name;
    size_t length;
  } cuts[] = {
      {"inside the first item's name", blockStart + header + lead + 3},
      {"inside the first item's count", blockStart + header + lead + nameOfDataType + 6},
      {"inside the first item's value", blockStart + dataType - 2},
      {"inside the second item's name", blockStart + dataType + lead + 8},
      {"inside the second item's numDims", blockStart + dataType + lead + nameOfNoDither + 10},
      {"before the second item's value", blockStart + noDither - 1},
      {"just before the end item", blockStart + noDither},
      {"inside the end item", whole.size() - 5},
  };
  for (const auto &c : cuts) {
    SCOPED_TRACE(c.name);
    OpenImage open(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(c.length)));
    EXPECT_EQ(QV_STATUS_METADATA_READ_FAILED, open.status);
  }

  for (const std::vector<uint8_t> *bytes : {&whole, &broken}) {
    SCOPED_TRACE(bytes == &whole ? "whole" : "an unparseable item in a whole file");
    OpenImage open(*bytes);
    ASSERT_EQ(QV_STATUS_SUCCESS, open.status);
    EXPECT_EQ(QVI_SAMPLE_UINT16, open.reader->getPixelProps()->getDataType());
    EXPECT_FALSE(open.reader->getDither());
    const Decoded d = decodeWhole(*open.reader, QVI_SAMPLE_UINT16);
    ASSERT_EQ(QV_STATUS_SUCCESS, d.status);
    EXPECT_EQ(image.planes[0], d.samples);
  }
}

TEST(MG2ImageReader, GeoPlacementFromTheMetadataOrAWorldFile) {
  metadatatest::ClassicalBlockWriter block;
  block.numeric<uint8_t>("IMAGE::NO_DITHER", metadatatest::ClassicalBlockWriter::UINT8, {0}, {});
  block.numeric<double>("IMAGE::XY_ORIGIN", metadatatest::ClassicalBlockWriter::FLOAT64, {100.0, 200.0}, {2});
  block.numeric<double>("IMAGE::X_RESOLUTION", metadatatest::ClassicalBlockWriter::FLOAT64, {2.0}, {});
  block.numeric<double>("IMAGE::Y_RESOLUTION", metadatatest::ClassicalBlockWriter::FLOAT64, {3.0}, {});
  block.endRecord();
  OpenImage placed(writeMG2File(greyContents(1, block.data())));
  ASSERT_EQ(QV_STATUS_SUCCESS, placed.status);
  ASSERT_FALSE(placed.reader->isDefaultGeoCoord());
  EXPECT_EQ(100.0, placed.reader->getGeoCoord()->getX());
  EXPECT_EQ(200.0, placed.reader->getGeoCoord()->getY());
  EXPECT_EQ(2.0, placed.reader->getGeoCoord()->getXRes());
  // The metadata states the resolution as a positive 3.0 and the reader makes it negative, since
  // rows run down while y runs up. The world file below carries its own sign, and its -10 is kept.
  EXPECT_EQ(-3.0, placed.reader->getGeoCoord()->getYRes());

  const std::vector<uint8_t> bytes = writeMG2File(greyContents(1, mg2Metadata(true)));
  OpenImage plain(bytes);
  EXPECT_TRUE(plain.reader->isDefaultGeoCoord());
  // A world file lists the x size of a pixel, two rotation terms, the y size, and then the x and y
  // of the upper left pixel.
  const std::string world = "10\n0\n0\n-10\n500\n900\n";
  auto worldStream = streamOf(std::vector<uint8_t>(world.begin(), world.end()));
  auto stream = streamOf(bytes);
  MG2ImageReader *reader = MG2ImageReader::create();
  ASSERT_EQ(QV_STATUS_SUCCESS, reader->initialize(stream.get(), worldStream.get(), 1, 3));
  EXPECT_FALSE(reader->isDefaultGeoCoord());
  EXPECT_EQ(500.0, reader->getGeoCoord()->getX());
  EXPECT_EQ(-10.0, reader->getGeoCoord()->getYRes());
  reader->release();
}

TEST(MG2ImageReader, CachedBlocksAndAnOpenStreamGiveTheSamePixels) {
  const std::vector<uint8_t> bytes = writeMG2Image(randomImage(33, 27, 3, 1), options(2));
  OpenImage plain(bytes);
  const Decoded reference = decodeWhole(*plain.reader, QVI_SAMPLE_UINT8, 1, 5);
  // The second number settles what happens to the stream: with 2 it is still open after
  // initialisation, with 3 it is closed. Neither number may change a pixel.
  for (const auto &usage : {std::pair<int32_t, int32_t>{4, 3}, {1, 2}, {4, 2}}) {
    OpenImage open(bytes, usage.first, usage.second);
    ASSERT_EQ(QV_STATUS_SUCCESS, open.status);
    EXPECT_EQ(usage.second == 2, open.stream->isOpen());
    EXPECT_EQ(reference.samples, decodeWhole(*open.reader, QVI_SAMPLE_UINT8, 1, 5).samples);
  }
}

// Every truncation and a few hundred damaged copies of a small file either fail to open or decode
// with some status; none may crash, hang or read out of bounds.
// An exception of the runtime other than a failed allocation while the database is built (its stream
// opens the file again) is a fault of the reader: it answers the generation-2 reader's own status, not
// the one of a memory-usage setting that the decoder does not know.
TEST(MG2ImageReader, AStrayExceptionWhileTheDatabaseIsBuiltIsTheReadersOwnStatus) {
  // A length_error is no failed allocation, so it takes the path for exceptions that the reader
  // does not expect.
  struct FailingReopen : QVIODynamicMemStream {
    QVStatusCode open() override { throw std::length_error("vector::reserve"); }
  } stream;
  const std::vector<uint8_t> bytes = writeMG2File(greyContents(2, {}));
  ASSERT_EQ(stream.initialize(1024, 2.0f), QV_STATUS_SUCCESS);
  // The qualified call goes round the throwing override, so that the stream can be filled; only a
  // later open through the virtual function throws.
  ASSERT_EQ(stream.QVIODynamicMemStream::open(), QV_STATUS_SUCCESS);
  ASSERT_EQ(stream.write(bytes.data(), uint32_t(bytes.size())), bytes.size());
  ASSERT_EQ(stream.seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  MG2ImageReader *reader = MG2ImageReader::create();
  EXPECT_EQ(reader->initialize(&stream, nullptr, 1, 3), QV_STATUS_MG2_UNEXPECTED_EXCEPTION);
  reader->release();
}

TEST(MG2ImageReader, TruncatedAndDamagedFilesFailCleanly) {
  MG2EncodeOptions o = options(2, false);
  o.layout.blockWidth = 6;
  o.layout.codeBlockWidth = 4;
  o.layout.codeBlockHeight = 3;
  const std::vector<uint8_t> bytes = writeMG2Image(randomImage(21, 15, 3, 8), o);
  // The fixed seed makes the same damaged copies in each run, so a failing trial can be repeated.
  std::mt19937 random(1);
  size_t opened = 0;
  // The first trials cut the file to 0 bytes, 1 byte and so on up to one short of its length; the
  // last 400 keep the length and change bytes.
  for (int trial = 0; trial < int(bytes.size()) + 400; ++trial) {
    std::vector<uint8_t> copy = bytes;
    if (trial < int(bytes.size())) {
      copy.resize(size_t(trial));
    } else {
      for (int hits = 1 + random() % 3; hits > 0; --hits) {
        // One hit in four writes FF, the byte that begins a marker, so that false markers turn up
        // more often than by chance. A hit may also write the value already there.
        copy[random() % copy.size()] = random() % 4 == 0 ? 0xFF : uint8_t(random());
      }
    }
    OpenImage open(copy);
    if (open.status != QV_STATUS_SUCCESS) continue;
    ++opened;
    // The status is left unchecked on purpose: a damaged file may decode or fail, as long as the
    // call returns.
    for (int32_t level = 0; level <= 2; ++level) decodeWhole(*open.reader, QVI_SAMPLE_UINT8, level, 4);
  }
  // Without this the test would also pass if the reader refused each copy and the decoder was not
  // reached.
  EXPECT_GT(opened, 100u);
}

}  // namespace
