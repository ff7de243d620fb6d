// sidcodec.so driven through the `velim` host tool over MrSID files of our own writers: the whole
// image, a region and sub-sampled reads at 1/2 and 1/4 come back as the pixels the writer was given
// (lossless generation-3 files at every level, 16-bit RGB by the samples' high bytes; generation-2
// files exactly at full size and, reduced, as the kit's own generation-2 reader decodes the level),
// `info` describes the frame, and a decoding-thread setting that is refused is said once.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "MG3LosslessImage.h"
#include "MrSIDSamples.h"
#include "QVFilePath.h"
#include "QVIPixel.h"
#include "QVIRasterBuffer.h"
#include "QVIRef.h"
#include "QVIScene.h"
#include "mg2/MG2ImageReader.h"

using json = nlohmann::json;

namespace {

constexpr uint32_t kWidth = 70, kHeight = 53;
constexpr uint8_t kLevels = 2;

// Samples band by band, row by row.
struct Raster {
  int32_t width = 0, height = 0;
  std::vector<std::vector<int32_t>> bands;
  int32_t at(size_t band, int32_t x, int32_t y) const { return bands[band][size_t(y) * width + x]; }
};

Raster readPnm(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  Raster out;
  int32_t maximum = 0;
  in >> magic >> out.width >> out.height >> maximum;
  in.get();
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t bands = magic == "P6" ? 3 : 1, bytes = maximum > 255 ? 2 : 1;
  const size_t count = size_t(out.width) * size_t(out.height);
  if (data.size() != count * bands * bytes) return Raster();
  out.bands.assign(bands, std::vector<int32_t>(count));
  for (size_t i = 0; i < count; ++i)
    for (size_t b = 0; b < bands; ++b) {
      const size_t at = (i * bands + b) * bytes;
      const auto byte = [&](size_t k) { return int32_t(static_cast<unsigned char>(data[at + k])); };
      out.bands[b][i] = bytes == 2 ? byte(0) << 8 | byte(1) : byte(0);
    }
  return out;
}

Raster window(const Raster &whole, int32_t x0, int32_t y0, int32_t width, int32_t height) {
  Raster out{width, height, {}};
  for (const std::vector<int32_t> &band : whole.bands) {
    out.bands.emplace_back();
    for (int32_t y = y0; y < y0 + height; ++y)
      for (int32_t x = x0; x < x0 + width; ++x) out.bands.back().push_back(band[size_t(y) * whole.width + x]);
  }
  return out;
}

struct Sample {
  const char *name;
  bool mg3;
  uint16_t bands;
  uint8_t precision;
  int bitsPerPixel, colorModel, dataModel;
};

void PrintTo(const Sample &s, std::ostream *out) { *out << s.name; }

// The level as the kit's generation-2 reader decodes it.
Raster decodeMG2Level(const std::string &path, int level) {
  using namespace Quovane;
  QVIRef<MG2ImageReader> reader;
  reader.adopt(MG2ImageReader::create());
  Raster out;
  if (reader->initializeFromFile(QVFilePath(path.c_str()), false, 1, 3) != QV_STATUS_SUCCESS) return out;
  const double mag = std::ldexp(1.0, -level);
  reader->getSizeAtMagnification(mag, out.width, out.height);
  const QVIPixel &pixel = *reader->getPixelProps();
  QVIRasterBuffer buffer(pixel, uint32_t(out.width), uint32_t(out.height), nullptr);
  if (reader->readScene(QVIScene(0, 0, out.width, out.height, mag), buffer) != QV_STATUS_SUCCESS) return Raster();
  for (uint16_t b = 0; b < pixel.getNumBands(); ++b) {
    out.bands.emplace_back();
    for (int32_t y = 0; y < out.height; ++y)
      for (int32_t x = 0; x < out.width; ++x)
        out.bands.back().push_back(
            *static_cast<const uint8_t *>(buffer.getWindowSamplePtr(uint32_t(x), uint32_t(y), b)));
  }
  return out;
}

class SidTool : public ::testing::TestWithParam<Sample> {
 protected:
  void SetUp() override {
    const Sample &s = GetParam();
    path_ = folder_.path() + "/sample.sid";
    std::vector<uint8_t> bytes;
    if (s.mg3) {
      image_ = sidsamples::mg3Sample(kWidth, kHeight, s.bands, s.precision, kLevels);
      bytes = mg3test::writeLosslessFile(image_);
    } else {
      bytes = sidsamples::writeMG2Sample({kWidth, kHeight, s.bands, kLevels, 0});
    }
    ASSERT_TRUE(sidsamples::writeFile(path_, bytes));
  }

  // What the writer was given, reduced to the level as a decoder must give it.
  Raster expected(int level) {
    const Sample &s = GetParam();
    Raster out;
    if (!s.mg3 && level > 0) return decodeMG2Level(path_, level);
    if (!s.mg3) {
      out.width = kWidth, out.height = kHeight;
      for (uint16_t b = 0; b < s.bands; ++b) out.bands.push_back(sidsamples::pattern(kWidth, kHeight, b, 255));
      return out;
    }
    const mg3test::Coefficients analysed = mg3test::analyseImage(image_);
    for (uint16_t b = 0; b < s.bands; ++b) {
      mg3test::Plane plane = mg3test::expectedAtLevel(image_, analysed, b, level);
      // 16-bit RGB is delivered by the samples' high bytes.
      const int shift = s.bands == 3 && s.precision == 16 ? 8 : 0;
      for (int32_t &v : plane.values) v = std::clamp(v, 0, image_.header.maximum) >> shift;
      out.width = plane.width, out.height = plane.height;
      out.bands.push_back(plane.values);
    }
    return out;
  }

  // `velim read` of frame 0 with the extra options; the PNM it wrote.
  Raster read(const std::string &options) {
    const std::string out = folder_.path() + "/out.pnm";
    std::string log;
    EXPECT_EQ(runCommand(std::string(VELIM_TOOL) + " read " + path_ + " --frame 0 --out " + out + options, log, true),
              0)
        << log;
    return readPnm(out);
  }

  TempFolder folder_;
  std::string path_;
  mg3test::LosslessImage image_;
};

void expectEqual(const Raster &got, const Raster &want) {
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  ASSERT_EQ(got.bands.size(), want.bands.size());
  for (size_t b = 0; b < want.bands.size(); ++b)
    for (int32_t y = 0; y < want.height; ++y)
      for (int32_t x = 0; x < want.width; ++x)
        ASSERT_EQ(got.at(b, x, y), want.at(b, x, y)) << "band " << b << " at " << x << "," << y;
}

TEST_P(SidTool, ReadsWholeRegionAndSubSampled) {
  const Raster full = expected(0);
  {
    SCOPED_TRACE("whole");
    expectEqual(read(""), full);
  }
  {
    SCOPED_TRACE("region");
    expectEqual(read(" --region 5,7,44,60"), window(full, 7, 5, 54, 40));
  }
  for (int level = 1; level <= kLevels; ++level) {
    SCOPED_TRACE(::testing::Message() << "sub-sampled at 1/" << (1 << level));
    const Raster reduced = expected(level);
    expectEqual(read(" --subsample " + std::to_string(reduced.height) + "," + std::to_string(reduced.width)), reduced);
  }
}

TEST_P(SidTool, InfoDescribesTheFrame) {
  const Sample &s = GetParam();
  std::string output;
  ASSERT_EQ(runCommand(std::string(VELIM_TOOL) + " info " + path_, output, false), 0) << output;
  const json report = json::parse(output);
  EXPECT_EQ(report["plugin"], "sidcodec.so");
  ASSERT_EQ(report["numFrames"], 1);
  const json &frame = report["frames"][0];
  EXPECT_EQ(frame["rows"], kHeight);
  EXPECT_EQ(frame["columns"], kWidth);
  EXPECT_EQ(frame["bitsPerPixel"], s.bitsPerPixel);
  EXPECT_EQ(frame["colorModel"], s.colorModel);
  EXPECT_EQ(frame["dataModel"], s.dataModel);
  // An image without a placement has no correlation of its own; 16-bit grey names its sample format.
  std::vector<std::string> types;
  for (const json &property : frame["properties"]) types.push_back(property["type"]);
  EXPECT_EQ(types,
            s.precision == 16 && s.bands == 1 ? std::vector<std::string>{"sampleFormat"} : std::vector<std::string>{});
}

const Sample kSamples[] = {
    {"mg2Grey8", false, 1, 8, 8, 3, 1},   {"mg2Rgb8", false, 3, 8, 24, 1, 3}, {"mg3Grey8", true, 1, 8, 8, 3, 1},
    {"mg3Grey16", true, 1, 16, 16, 0, 2}, {"mg3Rgb8", true, 3, 8, 24, 1, 3},  {"mg3Rgb16", true, 3, 16, 24, 1, 3},
};

INSTANTIATE_TEST_SUITE_P(Samples, SidTool, ::testing::ValuesIn(kSamples),
                         [](const auto &info) { return std::string(info.param.name); });

// A placed image: the insertion point is the outer corner of the lower-left pixel.
TEST(SidToolPlacement, InfoGivesTheCorrelation) {
  mg3test::LosslessImage image = sidsamples::mg3Sample(kWidth, kHeight, 1, 16, 1);
  image.record = mg3test::PropertiesRecord{};
  image.record->geo = std::vector<double>{1000, 2000, 0, 0, 2, -2};
  TempFolder folder;
  const std::string path = folder.path() + "/placed.sid";
  ASSERT_TRUE(sidsamples::writeFile(path, mg3test::writeLosslessFile(image)));
  std::string output;
  ASSERT_EQ(runCommand(std::string(VELIM_TOOL) + " info " + path, output, false), 0) << output;
  const json frame = json::parse(output)["frames"][0];
  const json &correlation = frame["correlation"];
  ASSERT_TRUE(correlation.is_object()) << output;
  EXPECT_EQ(correlation["valid"], true);
  EXPECT_EQ(correlation["insertionPoint"][0], 999.0);
  EXPECT_EQ(correlation["insertionPoint"][1], 2000.0 - (kHeight - 0.5) * 2);
  EXPECT_EQ(correlation["resolution"], json::array({2.0, 2.0}));
  EXPECT_EQ(correlation["rotation"], 0.0);
  std::vector<std::string> types;
  for (const json &property : frame["properties"]) types.push_back(property["type"]);
  EXPECT_EQ(types, (std::vector<std::string>{"correlation", "sampleFormat"}));
}

// The decoding threads' setting: a value the kit does not take is said once, on stderr as one of velim's
// lines, with the threads that decode instead; an empty one is no setting; and the pixels are those of any
// other number of threads.
TEST(SidToolThreads, ARefusedSettingIsSaidOnceAndThePixelsStay) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int processors = std::min(CPU_COUNT(&allowed), 64);
  const std::string instead =
      std::to_string(processors) + (processors == 1 ? " thread decodes instead" : " threads decode instead");
  const mg3test::LosslessImage image = sidsamples::mg3Sample(kWidth, kHeight, 3, 8, kLevels);
  TempFolder folder;
  const std::string path = folder.path() + "/rgb.sid", out = folder.path() + "/out.ppm";
  ASSERT_TRUE(sidsamples::writeFile(path, mg3test::writeLosslessFile(image)));
  const auto read = [&](const std::string &setting, std::string &log) {
    const int status = runCommand(
        "QV_DECODE_THREADS=" + setting + " " + std::string(VELIM_TOOL) + " read " + path + " --frame 0 --out " + out,
        log, true);
    EXPECT_EQ(status, 0) << log;
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  std::string log;
  const std::string serial = read("1", log);
  ASSERT_FALSE(serial.empty());
  EXPECT_EQ(log, "");
  const struct {
    const char *setting;
    bool refused;
  } cases[] = {{"0", true}, {"-1", true}, {"abc", true}, {"4x", true}, {"\"\"", false}, {"1000", true}, {"3", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(read(c.setting, log), serial);
    EXPECT_EQ(log, c.refused ? "velim: QV_DECODE_THREADS \"" + std::string(c.setting) +
                                   "\" is refused (it takes a whole number from 1 to 64): " + instead + "\n"
                             : "");
  }
}

}  // namespace
