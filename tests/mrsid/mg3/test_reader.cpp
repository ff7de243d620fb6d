// The single-image reader's description of an image: pixel layout from the colour and sample codes,
// crop, metadata and properties record, geo placement, magnification range and file size.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ogr_spatialref.h>
#include <optional>

#include "../../geo/GdalTestData.h"
#include "AllocationCap.h"
#include "ClassicalBlockWriter.h"
#include "MG3TestWriter.h"
#include "QVIGeoCoord.h"
#include "QVIMetadataDatabase.h"
#include "QVIPixel.h"
#include "ScriptedStream.h"
#include "mg3/MG3SingleImageReader.h"

using namespace Quovane;
using metadatatest::ClassicalBlockWriter;
using mg3test::Bytes;
using mg3test::FileBuilder;
using mg3test::ImageHeader;
using mg3test::ScriptedStream;

namespace {

// An empty optional leaves its packet out of the file altogether, so Fixture{} stands for a file
// with a header and a planeset and no metadata item. The tests set the fields and let fileOf turn
// them into bytes.
struct Fixture {
  ImageHeader header;
  std::optional<Bytes> classical;
  std::optional<mg3test::PropertiesRecord> record;
};

// Packets go in as header, metadata, properties record, planeset, all numbered for image 0. The
// planeset is the same small one for each fixture, whatever size the header claims, since the
// tests here read the description and decode no pixels.
Bytes fileOf(const Fixture &f) {
  FileBuilder b;
  b.packet(mg3test::headerPacket(0), mg3test::headerPayload(f.header));
  if (f.classical) b.packet(mg3test::metadataPacket(1, 0), mg3test::metadataPayload(*f.classical));
  if (f.record) b.packet(mg3test::metadataPacket(3, 0), mg3test::metadataPayload(mg3test::propertiesRecord(*f.record)));
  b.packet(mg3test::planesetPacket(0), mg3test::planesetPayload(5, 0, Bytes{0x20}));
  return b.bytes();
}

// A reader over a container that closes its stream between uses, as the adapter's stream usage asks.
struct Opened {
  // Member order matters: the container holds a raw pointer to the stream and the reader is given
  // one to the container. The destructor body releases the reader first, then members go in
  // reverse order, so the container is destroyed before its stream.
  std::unique_ptr<ScriptedStream> stream;
  std::unique_ptr<MG3FileSimpleContainer> container;
  MG3SingleImageReader *reader = nullptr;
  // Starts as a failure because an ASSERT inside open() returns from that helper alone. The caller
  // then still runs, and its own check of status stops the test, as no case expects this plain
  // failure code.
  QVStatusCode status = QV_STATUS_FAILURE;
  ~Opened() {
    if (reader) reader->release();
  }
};

// Leaves the outcome of initialize in o.status without asserting it, so that tests can also expect
// refusals. The null argument is the place of the world file stream; a test that has one must
// repeat these steps itself.
void open(Opened &o, const Bytes &bytes) {
  o.stream.reset(new ScriptedStream(bytes));
  o.container.reset(new MG3FileSimpleContainer(o.stream.get(), false));
  ASSERT_EQ(o.container->open(), QV_STATUS_SUCCESS);
  o.reader = MG3SingleImageReader::create();
  ASSERT_NE(o.reader, nullptr);
  o.status = o.reader->initialize(o.container.get(), 0, nullptr, 1, 3);
}

// Origin and resolutions are written in every variant, so any block from here places the image.
// The flags choose how the coordinate system is named: by ready text, by numeric codes from which
// the reader must derive the text, or not at all.
Bytes geoBlock(bool withWkt, bool withEpsg = false) {
  ClassicalBlockWriter w;
  if (withEpsg) {
    w.numeric<uint16_t>("GEO::ProjectedCSTypeGeoKey", ClassicalBlockWriter::UINT16, {32611}, {1});
    w.numeric<uint16_t>("GEO::HORIZONTAL_DATUM", ClassicalBlockWriter::UINT16, {6326}, {1});
    w.numeric<uint16_t>("IMAGE::HORIZONTAL_UNITS", ClassicalBlockWriter::UINT16, {9001}, {1});
  }
  w.numeric<double>("IMAGE::XY_ORIGIN", ClassicalBlockWriter::FLOAT64, {500000, 4100000}, {2});
  w.numeric<double>("IMAGE::X_RESOLUTION", ClassicalBlockWriter::FLOAT64, {30}, {1});
  w.numeric<double>("IMAGE::Y_RESOLUTION", ClassicalBlockWriter::FLOAT64, {-30}, {1});
  if (withWkt) w.texts("IMAGE::WKT", {"LOCAL_CS[\"test\"]"}, {1});
  return w.endRecord().data();
}

}  // namespace

TEST(MG3SingleImageReader, DescribesTheImage) {
  // Each case starts from the same 40 x 30 fixture with two levels and changes what it is about.
  // The defaults of the later fields serve the refused cases, whose check ends at the status.
  struct Case {
    const char *name;
    std::function<void(Fixture &)> change;
    QVStatusCode status;
    QVIColorSpace space = QVI_COLORSPACE_INVALID;
    QVISampleType type = QVI_SAMPLE_INVALID;
    uint16_t bands = 0;
    uint32_t width = 0, height = 0;
    uint8_t levels = 0;
  } cases[] = {
      {"grey u8", [](Fixture &) {}, QV_STATUS_SUCCESS, QVI_COLORSPACE_GRAYSCALE, QVI_SAMPLE_UINT8, 1, 40, 30, 2},
      {"multiband s16", [](Fixture &f) { f.header.colorSpace = 5, f.header.bands = 2, f.header.precision = 15; },
       QV_STATUS_SUCCESS, QVI_COLORSPACE_MULTIBAND, QVI_SAMPLE_SINT16, 2, 40, 30, 2},
      {"RGB u16", [](Fixture &f) { f.header.colorSpace = 10, f.header.bands = 3, f.header.precision = 16; },
       QV_STATUS_SUCCESS, QVI_COLORSPACE_RGB, QVI_SAMPLE_UINT16, 3, 40, 30, 2},
      {"CMYK s8", [](Fixture &f) { f.header.colorSpace = 11, f.header.bands = 4, f.header.precision = 7; },
       QV_STATUS_SUCCESS, QVI_COLORSPACE_CMYK, QVI_SAMPLE_SINT8, 4, 40, 30, 2},
      {"32-bit samples open", [](Fixture &f) { f.header.precision = 32; }, QV_STATUS_SUCCESS, QVI_COLORSPACE_GRAYSCALE,
       QVI_SAMPLE_UINT32, 1, 40, 30, 2},
      {"colour code 8", [](Fixture &f) { f.header.colorSpace = 8, f.header.bands = 3; },
       QV_STATUS_FILE_UNSUPPORTED_COLORSPACE},
      {"unknown colour code", [](Fixture &f) { f.header.colorSpace = 2; }, QV_STATUS_FILE_UNSUPPORTED_COLORSPACE},
      {"64-bit samples (code 11)", [](Fixture &f) { f.header.precision = 64; }, QV_STATUS_FILE_UNSUPPORTED_DATATYPE},
      {"24-bit samples (code 13)", [](Fixture &f) { f.header.precision = 24; }, QV_STATUS_FILE_UNSUPPORTED_DATATYPE},
      {"no sample code", [](Fixture &f) { f.header.precision = 12; }, QV_STATUS_FILE_UNSUPPORTED_DATATYPE},
      {"crop at level 1",
       [](Fixture &f) {
         // Crop corners are inclusive and count pixels at the crop's own level: 12 - 2 + 1 = 11
         // columns, 9 - 3 + 1 = 7 rows. The crop level is taken off the image's levels, 2 - 1 = 1.
         f.header.crop = ImageHeader::Crop{2, 3, 12, 9, 1};
       },
       QV_STATUS_SUCCESS, QVI_COLORSPACE_GRAYSCALE, QVI_SAMPLE_UINT8, 1, 11, 7, 1},
      {"crop at level 0",
       [](Fixture &f) {
         // At level 0 the same rule gives 19 + 1 = 20 by 29 + 1 = 30, and both levels remain.
         f.header.crop = ImageHeader::Crop{0, 0, 19, 29, 0};
       },
       QV_STATUS_SUCCESS, QVI_COLORSPACE_GRAYSCALE, QVI_SAMPLE_UINT8, 1, 20, 30, 2},
      {"metadata data type refines the pixel",
       [](Fixture &f) {
         // The header is that of the first case, which gives UINT8; the tag alone turns the type
         // into UINT16, so the metadata has the last word over the header's precision.
         f.classical = ClassicalBlockWriter()
                           .numeric<uint32_t>("IMAGE::DATA_TYPE", ClassicalBlockWriter::UINT32, {2}, {1})
                           .endRecord()
                           .data();
       },
       QV_STATUS_SUCCESS, QVI_COLORSPACE_GRAYSCALE, QVI_SAMPLE_UINT16, 1, 40, 30, 2},
      {"broken metadata block",
       [](Fixture &f) {
         // Three bytes that form no readable block make the whole initialization fail; the reader
         // does not fall back to opening the image without metadata.
         f.classical = Bytes{0x00, 0x01, 0x00};
       },
       QV_STATUS_METADATA_READ_FAILED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Set before the case's change runs, so a change could still replace these values.
    f.header.width = 40, f.header.height = 30, f.header.levels = 2;
    c.change(f);
    Opened o;
    open(o, fileOf(f));
    ASSERT_EQ(o.status, c.status);
    // A refused image has no description to compare. Leaving the iteration here still destroys o,
    // which releases the reader.
    if (c.status != QV_STATUS_SUCCESS) continue;
    const QVIPixel *pixel = o.reader->getPixelProps();
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(pixel->getColorSpace(), c.space);
    EXPECT_EQ(pixel->getDataType(), c.type);
    EXPECT_EQ(pixel->getNumBands(), c.bands);
    EXPECT_EQ(o.reader->getWidth(), c.width);
    EXPECT_EQ(o.reader->getHeight(), c.height);
    EXPECT_EQ(o.reader->getNumLevels(), c.levels);
    // The smallest magnification belongs to the deepest level left after the crop: 2^-2 = 0.25
    // with two levels, 0.5 for the crop at level 1. The largest is 2^20 in every case, independent
    // of the image.
    EXPECT_EQ(o.reader->getMinMagnification(), std::ldexp(1.0, -c.levels));
    EXPECT_EQ(o.reader->getMaxMagnification(), std::ldexp(1.0, 20));
    // Without range items the dynamic range is the type's natural one.
    EXPECT_TRUE(o.reader->getMinDynamicRange()->areSampleValuesMin());
    EXPECT_TRUE(o.reader->getMaxDynamicRange()->areSampleValuesMax());
    EXPECT_TRUE(o.reader->isDefaultGeoCoord());
    EXPECT_EQ(o.reader->getBackgroundPixel(), nullptr);
    // The reader was handed a container and not a stream of its own, so it reports the size as
    // unknown.
    EXPECT_EQ(o.reader->getFileSize(), -1);
    // What became the description is no longer in the metadata.
    EXPECT_FALSE(o.reader->getMetadata()->hasTag(QVI_TAG_IMAGE_DATA_TYPE));
    int32_t w = 0, h = 0;
    ASSERT_EQ(o.reader->getSizeAtMagnification(0.5, w, h), QV_STATUS_SUCCESS);
    // Halving rounds up: the 11 x 7 crop becomes 6 x 4, while 40 x 30 becomes 20 x 15.
    EXPECT_EQ(w, int32_t((c.width + 1) / 2));
    EXPECT_EQ(h, int32_t((c.height + 1) / 2));
  }
}

TEST(MG3SingleImageReader, WithoutMetadataItemTheDatabaseIsEmpty) {
  Opened o;
  open(o, fileOf(Fixture{}));
  ASSERT_EQ(o.status, QV_STATUS_SUCCESS);
  EXPECT_EQ(o.reader->getMetadata()->getItemCount(), 0u);
  uint8_t major, minor, revision, letter;
  o.reader->getVersion(major, minor, revision, letter);
  // Compared as ints, so the letter takes part by its character code.
  EXPECT_EQ((std::vector<int>{major, minor, revision, letter}), (std::vector<int>{3, 0, 26, 't'}));
  EXPECT_FALSE(o.reader->hasPlaneValues());
  EXPECT_EQ(o.reader->getSubblockSize(), 4);
  // The reader checks no range: a magnification without a level (0) or far below every level answers
  // a single pixel; one far above answers the overflow, not a wrapped size.
  int32_t w = 0, h = 0;
  // Zero and a negative number have no logarithm and so no level; 1e-300 lies near 2^-997, where
  // any image has long shrunk to one pixel.
  for (double mag : {0.0, -1.0, 1e-300}) {
    ASSERT_EQ(o.reader->getSizeAtMagnification(mag, w, h), QV_STATUS_SUCCESS) << mag;
    EXPECT_EQ(w * h, 1) << mag;
  }
  EXPECT_EQ(o.reader->getSizeAtMagnification(1e300, w, h), QV_STATUS_MG3_COORDINATE_OVERFLOW);
}

// The metadata places the image; a properties record with a geo position moves it and sets its
// resolutions (y always negative) while the metadata's coordinate-system text stays.
TEST(MG3SingleImageReader, GeoPlacement) {
  struct Case {
    const char *name;
    // wkt counts only when metadata is true, since it is passed on to geoBlock.
    bool metadata, wkt;
    // The first two numbers come back as the position and the last two as the resolutions, with
    // 2.5 for y turned into -2.5 and -4 kept. The middle two, 7 and 8 in one case, appear nowhere
    // in the result: the rotations are still expected to be 0.
    std::optional<std::vector<double>> recordGeo;
    bool isDefault;
    std::vector<double> expected;  // x, y, x resolution, y resolution
    bool keepsWkt;
  } cases[] = {
      {"none", false, false, {}, true, {0, 29, 1, -1}, false},
      {"metadata", true, true, {}, false, {500000, 4100000, 30, -30}, true},
      {"record over metadata",
       true,
       true,
       std::vector<double>{10, 20, 7, 8, 2.5, 2.5},
       false,
       {10, 20, 2.5, -2.5},
       true},
      {"record alone", false, false, std::vector<double>{10, 20, 0, 0, 2.5, -4}, false, {10, 20, 2.5, -4}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // The height decides the default placement: with 30 rows the top one lies at y = 30 - 1 = 29,
    // and steps of -1 bring the last row to y = 0.
    f.header.width = 40, f.header.height = 30;
    if (c.metadata) f.classical = geoBlock(c.wkt);
    if (c.recordGeo) {
      // The optional must hold a record before its geo field can be written through the arrow.
      f.record.emplace();
      f.record->geo = c.recordGeo;
    }
    Opened o;
    open(o, fileOf(f));
    ASSERT_EQ(o.status, QV_STATUS_SUCCESS);
    EXPECT_EQ(o.reader->isDefaultGeoCoord(), c.isDefault);
    const QVIGeoCoord *geo = o.reader->getGeoCoord();
    ASSERT_NE(geo, nullptr);
    EXPECT_EQ((std::vector<double>{geo->getX(), geo->getY(), geo->getXRes(), geo->getYRes()}), c.expected);
    EXPECT_EQ(geo->getXRot(), 0.0);
    EXPECT_EQ(geo->getYRot(), 0.0);
    // Tells whether there is a text at all; its wording is not compared.
    EXPECT_EQ(geo->getWKT() != nullptr, c.keepsWkt);
  }
}

TEST(MG3SingleImageReader, WorldFileReplacesThePlacement) {
  Fixture f;
  f.classical = geoBlock(false);
  Opened o;
  // The steps of open() are repeated because that helper passes no world file.
  o.stream.reset(new ScriptedStream(fileOf(f)));
  o.container.reset(new MG3FileSimpleContainer(o.stream.get(), false));
  ASSERT_EQ(o.container->open(), QV_STATUS_SUCCESS);
  o.reader = MG3SingleImageReader::create();
  // World file order: x resolution, two rotation terms, y resolution, then x and y of the
  // position. All four values checked below differ from those of the metadata block, so a leftover
  // from it would show.
  const std::string text = "2\n0\n0\n-3\n100.5\n200.5\n";
  ScriptedStream world(Bytes(text.begin(), text.end()));
  ASSERT_EQ(o.reader->initialize(o.container.get(), 0, &world, 1, 3), QV_STATUS_SUCCESS);
  const QVIGeoCoord *geo = o.reader->getGeoCoord();
  EXPECT_EQ((std::vector<double>{geo->getX(), geo->getY(), geo->getXRes(), geo->getYRes()}),
            (std::vector<double>{100.5, 200.5, 2, -3}));
}

// Pixels from the metadata come first; the properties record's fill in what the metadata lacks.
TEST(MG3SingleImageReader, BackgroundAndNoDataPixels) {
  Fixture f;
  f.record = mg3test::PropertiesRecord{};
  f.record->background = mg3test::RecordPixel{5, {7}};
  f.record->noData = mg3test::RecordPixel{5, {9}};
  {
    // Record alone: both pixels come from it, 7 and 9.
    Opened o;
    open(o, fileOf(f));
    ASSERT_EQ(o.status, QV_STATUS_SUCCESS);
    ASSERT_NE(o.reader->getBackgroundPixel(), nullptr);
    EXPECT_EQ(o.reader->getBackgroundPixel()->getSampleValueUint8(0), 7);
    ASSERT_NE(o.reader->getNoDataPixel(), nullptr);
    EXPECT_EQ(o.reader->getNoDataPixel()->getSampleValueUint8(0), 9);
  }
  f.classical = ClassicalBlockWriter()
                    .numeric<uint8_t>("IMAGE::NO_DATA_VALUE", ClassicalBlockWriter::UINT8, {42}, {1})
                    .endRecord()
                    .data();
  Opened o;
  open(o, fileOf(f));
  ASSERT_EQ(o.status, QV_STATUS_SUCCESS);
  // The metadata's no-data tag supplies the background pixel, so 42 displaces the record's 7. The
  // reader's no-data pixel is a separate value and keeps the record's 9.
  EXPECT_EQ(o.reader->getBackgroundPixel()->getSampleValueUint8(0), 42);
  EXPECT_EQ(o.reader->getNoDataPixel()->getSampleValueUint8(0), 9);
}

// A reader over a stream of its own knows the file's size and names the stream in its metadata.
TEST(MG3SingleImageReader, OwnStreamGivesFileSizeAndInputName) {
  const Bytes bytes = fileOf(Fixture{});
  ScriptedStream stream(bytes, false);
  MG3SingleImageReader *reader = MG3SingleImageReader::create();
  ASSERT_EQ(reader->initializeFromStream(&stream, 0, nullptr, 1, 3), QV_STATUS_SUCCESS);
  EXPECT_EQ(reader->getFileSize(), int64_t(bytes.size()));
  // The stream is closed again once the description has been read, so the second reader below has
  // to open it anew.
  EXPECT_FALSE(stream.isOpen());
  EXPECT_TRUE(reader->getMetadata()->hasTag(QVI_TAG_IMAGE_INPUT_NAME));
  reader->release();
  // An image index the file does not hold.
  reader = MG3SingleImageReader::create();
  // Every packet belongs to image 0, which makes 1 the first index out of range. The caller has to
  // release the reader after a failed initialization too.
  EXPECT_EQ(reader->initializeFromStream(&stream, 1, nullptr, 1, 3), QV_STATUS_MG3_INVALID_STATE);
  reader->release();
}

// An EPSG code in the metadata gives the placement its coordinate-system text (GDAL_DATA set).
TEST(MG3SingleImageReader, EpsgCodeGivesCoordinateSystem) {
  Fixture f;
  // No text is stored, so whatever text the placement has must come from the codes.
  f.classical = geoBlock(false, true);
  Opened o;
  open(o, fileOf(f));
  ASSERT_EQ(o.status, QV_STATUS_SUCCESS);
  const char *wkt = o.reader->getGeoCoord()->getWKT();
  ASSERT_NE(wkt, nullptr);
  OGRSpatialReference srs;
  ASSERT_EQ(srs.importFromWkt(wkt), OGRERR_NONE);
  // Comparing the code avoids depending on the text's wording, which can differ between GDAL
  // releases. This call can add the authority entry when the text lacks one; its result is covered
  // by the null check that follows.
  srs.AutoIdentifyEPSG();
  ASSERT_NE(srs.GetAuthorityCode(nullptr), nullptr);
  EXPECT_STREQ(srs.GetAuthorityCode(nullptr), "32611");
}
