// make-fuzz-seeds OUTDIR: the seed corpora of the fuzz targets, one folder per corpus (fast, doq,
// metadata, mg2, mg3), written with the test writers, the kit's own generation-2 record writers and the
// hand-checked generation-3 file.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ClassicalBlockWriter.h"
#include "DoqFileWriter.h"
#include "FastProductWriter.h"
#include "MG3GoldenFile.h"
#include "MG3TestWriter.h"
#include "QVIODynamicMemStream.h"
#include "QVIOStreamUtils.h"
#include "TempFolder.h"
#include "mg2/MG2BandBlock.h"
#include "mg2/MG2FileHeader.h"
#include "mg2/MG2SubbandTableHeader.h"

namespace {

using Bytes = std::vector<uint8_t>;
using metadatatest::ClassicalBlockWriter;
namespace fs = std::filesystem;

Bytes fileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The FAST target's framing: the header kind, the band file size in three bytes, the header's bytes.
Bytes fastSeed(fasttest::FastProduct product) {
  TempFolder folder;
  product.folder = folder.path();
  const fasttest::WrittenFast written = fasttest::writeFastProduct(product);
  const uint32_t bandBytes = static_cast<uint32_t>(product.pixelsPerLine * product.linesPerBand);
  const uint8_t kind = product.kind == "HRF" ? 0 : product.kind == "HTM" ? 1 : 2;
  Bytes seed = {kind, uint8_t(bandBytes >> 16), uint8_t(bandBytes >> 8), uint8_t(bandBytes)};
  const Bytes header = fileBytes(written.header);
  seed.insert(seed.end(), header.begin(), header.end());
  return seed;
}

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
  std::vector<Bytes> seeds = {
      doqSeed(DoqFileWriter::minimal(5, 6, PixelKind::Grey), 5, 6, PixelKind::Grey, Layout::BIP),
      doqSeed(DoqFileWriter::full(6, 5, PixelKind::Grey, Layout::BIP, doqtest::LineEnd::CRLF), 6, 5, PixelKind::Grey,
              Layout::BIP)};
  for (Layout layout : {Layout::BIP, Layout::BIL, Layout::BSQ})
    seeds.push_back(doqSeed(DoqFileWriter::full(3, 4, PixelKind::Rgb, layout), 3, 4, PixelKind::Rgb, layout));
  return seeds;
}

ClassicalBlockWriter placed() {
  ClassicalBlockWriter w;
  w.numeric<double>("IMAGE::XY_ORIGIN", ClassicalBlockWriter::FLOAT64, {500000, 4100000}, {2})
      .numeric<double>("IMAGE::X_RESOLUTION", ClassicalBlockWriter::FLOAT64, {30}, {1})
      .numeric<double>("IMAGE::Y_RESOLUTION", ClassicalBlockWriter::FLOAT64, {-30}, {1});
  return w;
}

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
  wkt.texts("IMAGE::WKT", {"LOCAL_CS[\"kept\"]"}, {1}).emptyName();
  return {ClassicalBlockWriter::everyType().endRecord().data(), epsg.data(), keys.data(), internal.data(), wkt.data()};
}

// A generation-2 file written with the kit's record writers: width and height divisible by 2^levels, each
// subband one block that covers it, each band of it one band block with a single one-bit code and code
// blocks of 4 x 4 that hold one byte each; the classical block, when given, at the metadata offset.
struct MG2Shape {
  uint32_t bands = 1, levels = 0, width = 16, height = 8;
  bool crop = false;
  Bytes metadata;
};

class MG2SeedWriter {
 public:
  explicit MG2SeedWriter(const MG2Shape &shape) : shape_(shape), out_(Quovane::QVIOStreamUtils::newMemoryStream()) {}

  Bytes write() {
    Quovane::MG2FileHeader header;
    header.initialize(shape_.bands, shape_.levels, shape_.width, shape_.height);
    if (shape_.crop) header.setCrop(Quovane::MG2CropRecord{1, 1, shape_.width / 2, shape_.height / 2, 0});
    // A first header holds the place: the offsets are fixed-width, so the final one has the same size.
    if (!shape_.metadata.empty()) header.setMetadataOffset(1);
    header.write(*out_);
    bytes({0xFF, 0xD3});
    for (uint32_t s = 0; s < header.getNumSubbands(); ++s) header.setSubbandOffset(s, subband(s));
    if (!shape_.metadata.empty()) {
      header.setMetadataOffset(here());
      bytes({0xFF, 0xD1});
      bytes(shape_.metadata);
    } else {
      bytes({0xFF, 0xD9});
    }
    out_->seek(0, Quovane::QV_SEEK_FROM_START);
    header.write(*out_);
    Bytes file(static_cast<size_t>(Quovane::QVIOStreamUtils::getSize(*out_)));
    out_->seek(0, Quovane::QV_SEEK_FROM_START);
    out_->read(file.data(), static_cast<uint32_t>(file.size()));
    return file;
  }

 private:
  uint32_t here() { return static_cast<uint32_t>(out_->tell()); }
  void bytes(const Bytes &b) { out_->write(b.data(), static_cast<uint32_t>(b.size())); }

  // Subband s belongs to split levels - (s - 1) / 3 (subband 0 to the last); its table offset.
  uint32_t subband(uint32_t s) {
    const uint32_t split = s == 0 ? shape_.levels : shape_.levels - (s - 1) / 3;
    const uint32_t width = shape_.width >> split, height = shape_.height >> split;
    const uint32_t table = here();
    Quovane::MG2SubbandTableHeader head;
    head.blockCount = 1;
    head.write(*out_, shape_.bands);
    Quovane::MG2BlockEntry entry;
    entry.rect = Quovane::MG2BlockRect{0, 0, width - 1, height - 1};
    for (uint32_t b = 0; b < shape_.bands; ++b) entry.bandOffsets.push_back(bandBlock(width, height, uint8_t(s + b)));
    const int64_t end = out_->tell();
    out_->seek(static_cast<int64_t>(Quovane::MG2SubbandTableHeader::entryPosition(table, 0, shape_.bands)),
               Quovane::QV_SEEK_FROM_START);
    entry.write(*out_);
    out_->seek(end, Quovane::QV_SEEK_FROM_START);
    return table;
  }

  uint32_t bandBlock(uint32_t width, uint32_t height, uint8_t value) {
    const uint32_t at = here();
    Quovane::MG2BandBlock block;
    block.codeCounts[0] = 1;
    block.symbolCount = 1;
    block.quantFactor = 1.0f;
    block.codeBlockWidth = block.codeBlockHeight = 4;
    const uint64_t count = block.codeBlocksAcross(width) * block.codeBlocksDown(height);
    const uint64_t first = at + block.fixedSize() + 4 * count;
    for (uint64_t c = 0; c < count; ++c) block.codeBlockOffsets.push_back(static_cast<uint32_t>(first + 3 * c));
    block.write(*out_);
    for (uint64_t c = 0; c < count; ++c) bytes({0xFF, 0xA3, uint8_t(value + c)});
    return at;
  }

  MG2Shape shape_;
  std::unique_ptr<Quovane::QVIODynamicMemStream> out_;
};

Bytes mg2Seed(const MG2Shape &shape) { return MG2SeedWriter(shape).write(); }

Bytes mg2WithMetadata() {
  MG2Shape shape;
  shape.bands = 3;
  shape.levels = 1;
  shape.metadata = metadataSeeds()[1];
  return mg2Seed(shape);
}

std::vector<Bytes> mg2Seeds() {
  MG2Shape cropped;
  cropped.crop = true;
  cropped.levels = 2;
  return {mg2Seed(MG2Shape()), mg2WithMetadata(), mg2Seed(cropped)};
}

std::vector<Bytes> mg3Seeds() {
  using namespace mg3test;
  FileBuilder described(kGolden);
  PropertiesRecord record;
  record.geo = std::vector<double>{500000, 4100000, 0, 0, 30, -30};
  record.noData = RecordPixel{5, {0}};
  record.background = RecordPixel{5, {255}};
  described.packet(metadataPacket(3, 0), metadataPayload(propertiesRecord(record)));
  described.packet(metadataPacket(1, 0), metadataPayload(metadataSeeds()[1]));

  FileBuilder embedded;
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
  FileBuilder cropped;
  cropped.packet(headerPacket(0), headerPayload(levels));
  cropped.packet(planesetPacket(0, 1), planesetPayload(1, 2, Bytes(8, 0)));
  cropped.packet(headerPacket(1), headerPayload(ImageHeader()));
  cropped.packet(planesetPacket(1), planesetPayload(5, 3, Bytes(8, 0)), kLengthToEnd);
  return {kGolden, described.bytes(), embedded.bytes(), cropped.bytes()};
}

void writeCorpus(const fs::path &folder, const std::vector<Bytes> &seeds) {
  fs::create_directories(folder);
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary);
    out.write(reinterpret_cast<const char *>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
    if (!out) throw std::runtime_error("cannot write " + (folder / ("seed-" + std::to_string(i))).string());
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "usage: make-fuzz-seeds OUTDIR\n";
    return 2;
  }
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
