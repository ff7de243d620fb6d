// make-fuzz-seeds OUTDIR: the seed corpora of the fuzz targets, one folder per corpus (fast, doq,
// metadata, mg2, mg3), written with the test writers and the hand-checked generation-3 file.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "ClassicalBlockWriter.h"
#include "DoqFileWriter.h"
#include "FastProductWriter.h"
#include "MG2TestWriter.h"
#include "MG3GoldenFile.h"
#include "MG3LosslessImage.h"
#include "MG3TestWriter.h"
#include "TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using metadatatest::ClassicalBlockWriter;
namespace fs = std::filesystem;

// Binary mode keeps CR and LF bytes exactly as written, which the CRLF seeds depend on. A file
// that cannot be opened gives an empty vector rather than an exception.
Bytes fileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The FAST target's framing: the header kind, the band file size in three bytes, the header's bytes.
Bytes fastSeed(fasttest::FastProduct product) {
  // The folder object stays in scope until the return, because the header is read back from it
  // after the product has been written.
  TempFolder folder;
  product.folder = folder.path();
  const fasttest::WrittenFast written = fasttest::writeFastProduct(product);
  // The size is counted at one byte per pixel from linesPerBand alone, even when linesPerBand2
  // differs. The 48 by 24 pan product gives 1152, stored as the bytes 0, 4, 128, and the target
  // rebuilds it as (4 << 8) | 128.
  const uint32_t bandBytes = static_cast<uint32_t>(product.pixelsPerLine * product.linesPerBand);
  // The number is an index into the target's own list of kinds, so both orders have to change
  // together. Any kind other than HRF and HTM becomes 2, the place of HPN there.
  const uint8_t kind = product.kind == "HRF" ? 0 : product.kind == "HTM" ? 1 : 2;
  Bytes seed = {kind, uint8_t(bandBytes >> 16), uint8_t(bandBytes >> 8), uint8_t(bandBytes)};
  const Bytes header = fileBytes(written.header);
  seed.insert(seed.end(), header.begin(), header.end());
  return seed;
}

// The first product keeps the writer's defaults. The others change the kind, the band list and its
// order, the image size, the line ends and the order of the gains, so each seed starts the fuzzer
// on a different header shape.
std::vector<Bytes> fastSeeds() {
  fasttest::FastProduct whole, thermal, pan, crlf;
  thermal.kind = "HTM";
  thermal.bands = "LH";
  pan.kind = "HPN";
  pan.bands = "8";
  pan.pixelsPerLine = 48;
  pan.linesPerBand = 24;
  crlf.bands = "123457L8H";
  crlf.lineEnds = fasttest::LineEnds::CRLF;
  crlf.gainsFirst = true;
  crlf.linesPerBand2 = 10;
  return {fastSeed(whole), fastSeed(thermal), fastSeed(pan), fastSeed(crlf)};
}

// The writer describes the image while patternPixels makes its samples separately, so rows,
// columns, kind and layout must be the same ones the writer was built with.
Bytes doqSeed(const doqtest::DoqFileWriter &writer, int rows, int columns, doqtest::PixelKind kind,
              doqtest::Layout layout) {
  TempFolder folder;
  const std::string path = folder.file("seed.doq");
  if (!writer.write(path, doqtest::patternPixels(rows, columns, kind, layout)))
    throw std::runtime_error("cannot write " + path);
  return fileBytes(path);
}

std::vector<Bytes> doqSeeds() {
  using doqtest::DoqFileWriter;
  using doqtest::Layout;
  using doqtest::PixelKind;
  // Rows and columns differ in each seed, so an exchange of the two changes how the file is read.
  // The grey seeds cover a minimal header and a full one with CRLF line ends; the loop adds one
  // RGB image per layout.
  std::vector<Bytes> seeds = {
      doqSeed(DoqFileWriter::minimal(5, 6, PixelKind::Grey), 5, 6, PixelKind::Grey, Layout::BIP),
      doqSeed(DoqFileWriter::full(6, 5, PixelKind::Grey, Layout::BIP, doqtest::LineEnd::CRLF), 6, 5, PixelKind::Grey,
              Layout::BIP)};
  for (Layout layout : {Layout::BIP, Layout::BIL, Layout::BSQ})
    seeds.push_back(doqSeed(DoqFileWriter::full(3, 4, PixelKind::Rgb, layout), 3, 4, PixelKind::Rgb, layout));
  return seeds;
}

// Starts a block with the placement the other blocks share: origin (500000, 4100000) and 30 unit
// pixels, with Y negative because rows run downwards. The record is left open so that the caller
// can add its own items before ending it.
ClassicalBlockWriter placed() {
  ClassicalBlockWriter w;
  w.numeric<double>("IMAGE::XY_ORIGIN", ClassicalBlockWriter::FLOAT64, {500000, 4100000}, {2})
      .numeric<double>("IMAGE::X_RESOLUTION", ClassicalBlockWriter::FLOAT64, {30}, {1})
      .numeric<double>("IMAGE::Y_RESOLUTION", ClassicalBlockWriter::FLOAT64, {-30}, {1});
  return w;
}

// The order matters beyond the file names: mg2WithMetadata and mg3Seeds pick blocks by index, 1
// for the EPSG items and 2 for the GeoTIFF keys. A block inserted before those would silently
// change what their seeds hold.
std::vector<Bytes> metadataSeeds() {
  ClassicalBlockWriter epsg = placed();
  epsg.numeric<uint16_t>("GEO::ProjectedCSTypeGeoKey", ClassicalBlockWriter::UINT16, {32611}, {1})
      .numeric<uint16_t>("GEO::HORIZONTAL_DATUM", ClassicalBlockWriter::UINT16, {6326}, {1})
      .numeric<uint16_t>("IMAGE::HORIZONTAL_UNITS", ClassicalBlockWriter::UINT16, {9001}, {1})
      .endRecord();
  ClassicalBlockWriter keys = placed();
  keys.numeric<uint16_t>("GEOTIFF_NUM::1024::GTModelTypeGeoKey", ClassicalBlockWriter::UINT16, {1}, {1})
      .numeric<uint16_t>("GEOTIFF_NUM::3072::ProjectedCSTypeGeoKey", ClassicalBlockWriter::UINT16, {32612}, {1})
      .texts("GEOTIFF_CHAR::3073::PCSCitationGeoKey", {"UTM zone 12N"}, {1})
      .endRecord();
  // This block describes the system by name, number, zone and spheroid axes instead of by a code.
  // Its fifteen parameters are zero, but the array is still written at full length.
  ClassicalBlockWriter internal = placed();
  internal.texts("IMG::PROJECTION:NAME", {"UTM"}, {1})
      .texts("IMG::HORIZONTAL_UNITS", {"meters"}, {1})
      .numeric<int32_t>("IMG::PROJECTION:NUMBER", ClassicalBlockWriter::SINT32, {1}, {1})
      .numeric<int32_t>("IMG::PROJECTION:ZONE", ClassicalBlockWriter::SINT32, {11}, {1})
      .numeric<double>("IMG::PROJECTION:PARAMETERS", ClassicalBlockWriter::FLOAT64, std::vector<double>(15, 0.0), {15})
      .texts("IMG::SPHEROID:NAME", {"WGS 84"}, {1})
      .numeric<double>("IMG::SPHEROID:SEMI_MAJOR_AXIS", ClassicalBlockWriter::FLOAT64, {6378137.0}, {1})
      .numeric<double>("IMG::SPHEROID:SEMI_MINOR_AXIS", ClassicalBlockWriter::FLOAT64, {6356752.3}, {1})
      .endRecord();
  ClassicalBlockWriter wkt = placed();
  // This block closes with an empty name where the others call endRecord, so the corpus holds both
  // ways of ending the items.
  wkt.texts("IMAGE::WKT", {"LOCAL_CS[\"kept\"]"}, {1}).emptyName();
  return {ClassicalBlockWriter::everyType().endRecord().data(), epsg.data(), keys.data(), internal.data(), wkt.data()};
}

// Pixels of a fixed pattern, one plane per band.
MG2Test::MG2SourceImage patternImage(uint32_t width, uint32_t height, uint32_t bands) {
  MG2Test::MG2SourceImage image{width, height, std::vector<std::vector<double>>(bands), 255.0};
  // Each band starts 50 higher than the one before and the remainder keeps samples within 0 to
  // 255. Pixel 37 of band 0 is 259 % 256 = 3, and pixel 0 of band 2 is 100.
  for (uint32_t b = 0; b < bands; ++b)
    for (uint32_t i = 0; i < width * height; ++i) image.planes[b].push_back(double((i * 7 + b * 50) % 256));
  return image;
}

Bytes mg2Seed(uint32_t width, uint32_t height, uint32_t bands, uint32_t levels, const MG2Test::MG2Layout &layout) {
  MG2Test::MG2EncodeOptions options;
  options.levels = levels;
  options.layout = layout;
  return MG2Test::writeMG2Image(patternImage(width, height, bands), options);
}

// An RGB image with a classical block that places it.
Bytes mg2WithMetadata() {
  MG2Test::MG2Layout layout;
  layout.metadata = metadataSeeds()[1];
  return mg2Seed(24, 16, 3, 2, layout);
}

std::vector<Bytes> mg2Seeds() {
  MG2Test::MG2Layout plain;
  plain.metadata = MG2Test::mg2Metadata(true);
  // Copied after the metadata is set, so both layouts carry the same block and differ just in the
  // grid and crop fields changed below.
  MG2Test::MG2Layout gridded = plain;
  gridded.blockWidth = gridded.blockHeight = 8;
  gridded.codeBlockWidth = gridded.codeBlockHeight = 4;
  gridded.hasCrop = true;
  // The crop is filled along with hasCrop, and its destination must have room for five values.
  const uint32_t crop[5] = {1, 2, 12, 13, 0};
  std::copy(crop, crop + 5, gridded.crop);
  return {mg2Seed(16, 12, 1, 1, plain), mg2WithMetadata(), mg2Seed(16, 16, 4, 1, gridded)};
}

// A lossless image of a fixed pattern, MQ-coded through plane 31.
mg3test::Bytes mg3LosslessSeed(uint16_t bands, uint8_t colorSpace, uint8_t transform, uint8_t levels,
                               const mg3test::PlanesetFormat &planeset) {
  mg3test::LosslessImage image;
  // The size is given twice, here and to each plane below, and the two must agree. The band count
  // is passed on as the number of planes, not through a header field set here.
  image.header.width = 24;
  image.header.height = 20;
  image.header.levels = levels;
  image.header.subblockSize = 8;
  image.header.colorSpace = colorSpace;
  image.header.transform = transform;
  image.planeset = planeset;
  for (uint16_t b = 0; b < bands; ++b) {
    mg3test::Plane plane(24, 20);
    // For band 3, value 16 is (80 + 180) % 256 = 4, so the pattern wraps around and the bands
    // differ from one another.
    for (size_t i = 0; i < plane.values.size(); ++i) plane.values[i] = int32_t((i * 5 + b * 60) % 256);
    image.pixels.push_back(plane);
  }
  return mg3test::writeLosslessFile(image);
}

std::vector<Bytes> mg3Seeds() {
  using namespace mg3test;
  // Builds on the hand-checked file and appends two descriptions: a properties record, then a
  // classical block. Both give the same origin and pixel size, the record as six numbers and the
  // block as separate items.
  FileBuilder described(kGolden);
  PropertiesRecord record;
  record.geo = std::vector<double>{500000, 4100000, 0, 0, 30, -30};
  record.noData = RecordPixel{5, {0}};
  record.background = RecordPixel{5, {255}};
  described.packet(metadataPacket(3, 0), metadataPayload(propertiesRecord(record)));
  described.packet(metadataPacket(1, 0), metadataPayload(metadataSeeds()[1]));

  FileBuilder embedded;
  // The payload is a complete generation-2 file with its own EPSG block (code 32611), while the
  // container adds GeoTIFF keys naming 32612. The embedded image and its container therefore
  // describe different systems.
  embedded.packet(mg2ImagePacket(0), mg2WithMetadata());
  embedded.packet(metadataPacket(1, 0), metadataPayload(metadataSeeds()[2]));

  ImageHeader levels;
  levels.width = 100;
  levels.height = 75;
  levels.levels = 2;
  levels.bands = 3;
  levels.colorSpace = 10;
  levels.transform = 10;
  levels.subblockSize = 32;
  levels.crop = ImageHeader::Crop{10, 5, 40, 30, 1};
  // Two images share this file: image 0 with levels, three bands and a crop, and image 1 with a
  // default header. The packet given kLengthToEnd is written last, so nothing follows it.
  FileBuilder cropped;
  cropped.packet(headerPacket(0), headerPayload(levels));
  cropped.packet(planesetPacket(0, 1), planesetPayload(1, 2, Bytes(8, 0)));
  cropped.packet(headerPacket(1), headerPayload(ImageHeader()));
  cropped.packet(planesetPacket(1), planesetPayload(5, 3, Bytes(8, 0)), kLengthToEnd);

  // Empty packets of zero bytes between the packets, zero bytes after the last.
  FileBuilder spaced;
  // An empty packet takes three bytes, so six zeros make two of them and three zeros make one. The
  // 64 at the end are 21 such packets and one byte over, which leaves a partial packet at the end
  // of the file.
  spaced.raw(Bytes(6, 0));
  spaced.packet(headerPacket(0), headerPayload(ImageHeader()));
  spaced.raw(Bytes(3, 0));
  spaced.packet(metadataPacket(1, 0), metadataPayload(metadataSeeds()[1]));
  spaced.raw(Bytes(3, 0));
  spaced.packet(planesetPacket(0), planesetPayload(5, 3, Bytes(8, 0)));
  spaced.raw(Bytes(64, 0));

  // Runs of packets that hold nothing between the packets: counted, or folded into one proxy each.
  FileBuilder runs;
  runs.packet(headerPacket(0), headerPayload(ImageHeader()));
  // The runs have different lengths and types and follow each other directly, so one run ends
  // where the next type begins. The packets of type 9 declare a length of 1 and carry the byte
  // 0x41.
  for (int i = 0; i < 5; ++i) runs.raw({3, 0, 0});
  for (int i = 0; i < 4; ++i) runs.raw({2, 0, 0});
  for (int i = 0; i < 3; ++i) runs.raw({9, 0, 1, 0x41});
  runs.packet(metadataPacket(1, 0), metadataPayload(metadataSeeds()[1]));
  for (int i = 0; i < 3; ++i) runs.raw({2, 0x40, 0, 0, 6, 0, 0});
  runs.packet(planesetPacket(0), planesetPayload(5, 3, Bytes(8, 0)));
  // An empty Header after the image's own: two Headers for image 0.
  FileBuilder twoHeaders(kGolden);
  for (int i = 0; i < 2; ++i) twoHeaders.raw({1, 0, 0});
  return {kGolden,
          described.bytes(),
          embedded.bytes(),
          cropped.bytes(),
          spaced.bytes(),
          runs.bytes(),
          twoHeaders.bytes(),
          mg3LosslessSeed(1, 1, 1, 1, PlanesetFormat{5, 0, 0, false}),
          mg3LosslessSeed(3, 10, 10, 2, PlanesetFormat{1, 2, 0, false}),
          mg3LosslessSeed(4, 11, 13, 1, PlanesetFormat{5, 3, 1, true})};
}

// Files are named by position, so a rerun overwrites seeds of the same index. A shorter list
// leaves the higher-numbered files of an earlier run in place.
void writeCorpus(const fs::path &folder, const std::vector<Bytes> &seeds) {
  fs::create_directories(folder);
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary);
    out.write(reinterpret_cast<const char *>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
    // One check covers both a file that could not be opened and a failed write, since a stream
    // that failed to open stays in the failed state.
    if (!out) throw std::runtime_error("cannot write " + (folder / ("seed-" + std::to_string(i))).string());
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "usage: make-fuzz-seeds OUTDIR\n";
    return 2;
  }
  // The builders are stored as functions and called inside the try block, so an exception while
  // making a seed is reported like a failed write. Corpora finished before the failure stay on
  // disk.
  const std::pair<const char *, std::function<std::vector<Bytes>()>> corpora[] = {
      {"fast", fastSeeds}, {"doq", doqSeeds}, {"metadata", metadataSeeds}, {"mg2", mg2Seeds}, {"mg3", mg3Seeds}};
  try {
    for (const auto &corpus : corpora) writeCorpus(fs::path(argv[1]) / corpus.first, corpus.second());
  } catch (const std::exception &error) {
    std::cerr << "make-fuzz-seeds: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
