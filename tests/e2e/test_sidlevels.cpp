// sidcodec.so loaded as the host loads it, over MG2 and MG3 images of our own writers, read at every
// level that velim lists for a region (and for the whole frame, as `info` lists it): each size is
// delivered from its level, as the crop at (first row >> level, first column >> level) of that level's
// whole image read through the kit's MrSID reader. A level that the decoder does not make is neither
// listed nor taken, and velim says why; the reads that the tool's checks and the plug-in once got wrong
// are run through the velim program itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "E2eSupport.h"
#include "FrameReport.h"
#include "LoadedPlugin.h"
#include "MG3LosslessImage.h"
#include "MrSIDImageReader.h"
#include "MrSIDSamples.h"
#include "QVFilePath.h"
#include "QVIPixel.h"
#include "QVIRasterBuffer.h"
#include "QVIRef.h"
#include "QVIScene.h"
#include "RowReader.h"
#include "SubSampledSize.h"
#include "velimcore/velimcore.h"

using namespace Velim;

namespace {

using Bytes = std::vector<uint8_t>;
// Rows first, as velim takes and lists them.
using RowsColumns = std::pair<int, int>;

// Samples pixel by pixel, band by band within a pixel.
struct Samples {
  int rows = 0, columns = 0, bands = 0;
  std::vector<int> values;
  int at(int row, int column, int band) const { return values[(size_t(row) * columns + column) * bands + band]; }
};

// One level of the image as the kit's MrSID reader decodes the whole of it; no rows when it cannot.
Samples readWholeLevel(Quovane::MrSIDImageReader &reader, int level) {
  using namespace Quovane;
  Samples out;
  const double mag = std::ldexp(1.0, -level);
  int32_t width = 0, height = 0;
  if (reader.getSizeAtMagnification(mag, width, height) != QV_STATUS_SUCCESS) return out;
  const QVIPixel &pixel = *reader.getPixelProps();
  QVIRasterBuffer buffer(pixel, uint32_t(width), uint32_t(height), nullptr);
  if (reader.readScene(QVIScene(0, 0, width, height, mag), buffer) != QV_STATUS_SUCCESS) return out;
  out.rows = height, out.columns = width, out.bands = pixel.getNumBands();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (uint16_t b = 0; b < pixel.getNumBands(); ++b) {
        const void *sample = buffer.getWindowSamplePtr(uint32_t(x), uint32_t(y), b);
        out.values.push_back(buffer.getSampleSize(b) == 2 ? *static_cast<const uint16_t *>(sample)
                                                          : *static_cast<const uint8_t *>(sample));
      }
  return out;
}

Samples crop(const Samples &whole, int row, int column, int rows, int columns) {
  Samples out{rows, columns, whole.bands, {}};
  for (int y = row; y < row + rows; ++y)
    for (int x = column; x < column + columns; ++x)
      for (int b = 0; b < whole.bands; ++b) out.values.push_back(whole.at(y, x, b));
  return out;
}

// The delivered rows as samples; an RGB pixel's fourth byte must be 255.
class DeliveredSamples : public RowSink {
 public:
  bool begin(int rows, int columns, PixelLayout layout) override {
    layout_ = layout;
    samples.rows = rows, samples.columns = columns, samples.bands = layout == PixelLayout::RGBX ? 3 : 1;
    return true;
  }
  bool row(const unsigned char *pixels) override {
    for (int x = 0; x < samples.columns; ++x) {
      if (layout_ == PixelLayout::Grey8) {
        samples.values.push_back(pixels[x]);
      } else if (layout_ == PixelLayout::Grey16) {
        uint16_t value;
        std::memcpy(&value, pixels + 2 * x, 2);
        samples.values.push_back(value);
      } else {
        for (int b = 0; b < 3; ++b) samples.values.push_back(pixels[4 * x + b]);
        fourthBytesAll255 = fourthBytesAll255 && pixels[4 * x + 3] == 255;
      }
    }
    return true;
  }
  Samples samples;
  bool fourthBytesAll255 = true;

 private:
  PixelLayout layout_ = PixelLayout::Grey8;
};

struct Image {
  Image(const char *n, bool generation3, uint16_t b, uint8_t p, uint32_t w, uint32_t h, uint8_t l,
        std::optional<mg3test::ImageHeader::Crop> c = {})
      : name(n), mg3(generation3), bands(b), precision(p), width(w), height(h), levels(l), crop(c) {}
  const char *name;
  bool mg3;
  uint16_t bands;
  uint8_t precision;
  uint32_t width, height;
  uint8_t levels;
  // Generation 3: the image presented is this crop of the stored one, at its level.
  std::optional<mg3test::ImageHeader::Crop> crop;
};

void PrintTo(const Image &image, std::ostream *out) { *out << image.name; }

Bytes imageBytes(const Image &image) {
  if (!image.mg3) return sidsamples::writeMG2Sample({image.width, image.height, image.bands, image.levels, 0});
  mg3test::LosslessImage written =
      sidsamples::mg3Sample(image.width, image.height, image.bands, image.precision, image.levels);
  written.header.crop = image.crop;
  return mg3test::writeLosslessFile(written);
}

// Opens a written image through the plug-in as the host does and through the kit's reader, whose whole
// levels are the oracle.
class LevelsFixture {
 protected:
  void open(const Image &image) {
    const std::string path = folder_.path() + "/" + image.name + ".sid";
    ASSERT_TRUE(sidsamples::writeFile(path, imageBytes(image)));
    openFile(path);
  }

  void openFile(const std::string &path) {
    std::string error;
    plugin_ = LoadedPlugin::load(binFolder() + "/sidcodec.so", error);
    ASSERT_NE(plugin_, nullptr) << error;
    ASSERT_NE(plugin_->codec(), nullptr);
    path_ = path;
    file_.reset(plugin_->codec()->openReadFile(FileSpecifier::fromUtf8(path_), nullptr));
    ASSERT_NE(file_, nullptr);
    frame_.reset(file_->openFrame(0));
    ASSERT_NE(frame_, nullptr);
    reader_.adopt(Quovane::MrSIDImageReader::create());
    ASSERT_EQ(reader_->initialize(Quovane::QVFilePath(path_.c_str()), false, 1, 3), Quovane::QV_STATUS_SUCCESS);
    // The levels that the decoder makes are those whose whole image it reads.
    levels_.clear();
    for (int level = 0; level <= reader_->getNumLevels(); ++level) {
      levels_.push_back(readWholeLevel(*reader_, level));
      if (levels_.back().rows == 0) {
        levels_.pop_back();
        break;
      }
    }
    ASSERT_FALSE(levels_.empty());
  }

  void close() {
    frame_.reset();
    file_.reset();
    plugin_.reset();
  }

  int madeLevels() const { return int(levels_.size()) - 1; }

  // The sizes of a region (rows first) that name one level of those the decoder makes alone, with rows
  // and columns, found without the tool's code: level by level from 1.
  std::vector<std::pair<int, RowsColumns>> expectedSizes(int rows, int columns) const {
    std::vector<std::pair<int, RowsColumns>> all, alone;
    for (int level = 0; level <= madeLevels(); ++level) {
      const int scale = 1 << level;
      all.push_back({level, {rows / scale, columns / scale}});
      all.push_back({level, {(rows + scale - 1) / scale, (columns + scale - 1) / scale}});
    }
    if (rows < 2 || columns < 2) return alone;
    for (const auto &size : all) {
      bool shared = false;
      for (const auto &other : all) shared = shared || (other.second == size.second && other.first != size.first);
      const bool known = !alone.empty() && alone.back() == size;
      if (size.first > 0 && !shared && !known && size.second.first > 0 && size.second.second > 0) alone.push_back(size);
    }
    return alone;
  }

  // The region read at the size through the tool's row reader, as velim reads it.
  bool read(const RowRequest &request, DeliveredSamples &rows, std::string &error) {
    return readRows(*frame_, request, rows, error);
  }

  TempFolder folder_;
  std::string path_;
  std::unique_ptr<LoadedPlugin> plugin_;
  std::unique_ptr<ReadImageFileInterface> file_;
  std::unique_ptr<ReadImageFileFrameInterface> frame_;
  Quovane::QVIRef<Quovane::MrSIDImageReader> reader_;
  std::vector<Samples> levels_;
};

struct Region {
  int row, column, rows, columns;
};

// Regions of 1 to 24 rows and of any width, at the first and last rows and columns and between them
// (from a fixed generator), and the whole frame.
std::vector<Region> regionsOf(int height, int width) {
  std::vector<Region> regions{{0, 0, height, width}};
  const int widths[] = {1, 2, 3, 4, 5, 7, 11, 16, 17, 31, 64, width};
  uint32_t state = 12345;
  const auto next = [&](int below) {
    state = state * 1103515245u + 12345u;
    return int((state >> 8) % uint32_t(below));
  };
  for (int i = 0; i < 48; ++i) {
    const int rows = std::min(1 + i % 24, height);
    const int columns = std::min(widths[(i * 5) % 12], width);
    const int row = i % 3 == 0 ? 0 : i % 3 == 1 ? height - rows : next(height - rows + 1);
    const int column = i % 4 == 0 ? 0 : i % 4 == 1 ? width - columns : next(width - columns + 1);
    regions.push_back({row, column, rows, columns});
  }
  return regions;
}

class LevelReads : public LevelsFixture, public ::testing::TestWithParam<Image> {
 protected:
  void SetUp() override { open(GetParam()); }
  void TearDown() override { close(); }
};

void expectSame(const Samples &got, const Samples &want) {
  ASSERT_EQ(got.rows, want.rows);
  ASSERT_EQ(got.columns, want.columns);
  ASSERT_EQ(got.bands, want.bands);
  for (int y = 0; y < want.rows; ++y)
    for (int x = 0; x < want.columns; ++x)
      for (int b = 0; b < want.bands; ++b)
        ASSERT_EQ(got.at(y, x, b), want.at(y, x, b)) << x << "," << y << " band " << b;
}

// Every size velim lists for a region is the one that names a level alone, velim takes it, and the row
// iterator delivers it from that level; the sizes of two levels at once are listed for neither.
TEST_P(LevelReads, EveryListedSizeIsItsLevelCropped) {
  const Image &image = GetParam();
  // A crop presents its own size and levels.
  const int rows = image.crop ? image.crop->y1 - image.crop->y0 + 1 : int(image.height);
  const int columns = image.crop ? image.crop->x1 - image.crop->x0 + 1 : int(image.width);
  const int levels = image.levels - (image.crop ? image.crop->level : 0);
  ASSERT_EQ(levels_[0].rows, rows);
  ASSERT_EQ(levels_[0].columns, columns);
  for (const Region &region : regionsOf(rows, columns)) {
    SCOPED_TRACE(::testing::Message() << "region " << region.rows << " x " << region.columns << " at " << region.row
                                      << "," << region.column);
    std::vector<std::pair<int, RowsColumns>> listed;
    for (const DeliveredLevel &level : deliveredLevels(*frame_, Size{region.columns, region.rows})) {
      for (const std::string &size : level.sizes) {
        RowsColumns parsed{0, 0};
        ASSERT_EQ(std::sscanf(size.c_str(), "%d,%d", &parsed.first, &parsed.second), 2) << size;
        if (level.level > 0) listed.push_back({level.level, parsed});
      }
    }
    EXPECT_EQ(listed, expectedSizes(region.rows, region.columns));
    const auto asked = [&](RowsColumns size) {
      RowRequest request;
      request.region = true;
      request.firstRow = region.row;
      request.firstColumn = region.column;
      request.lastRow = region.row + region.rows - 1;
      request.lastColumn = region.column + region.columns - 1;
      request.subsample = true;
      request.rows = size.first;
      request.columns = size.second;
      return request;
    };
    // The other sizes of the image's levels are refused, of the region.
    for (int level = 1; level <= levels; ++level) {
      const int scale = 1 << level;
      for (const RowsColumns &size :
           {RowsColumns{region.rows / scale, region.columns / scale},
            RowsColumns{(region.rows + scale - 1) / scale, (region.columns + scale - 1) / scale}}) {
        const bool isListed =
            std::any_of(listed.begin(), listed.end(), [&](const auto &l) { return l.second == size; });
        if (isListed || size.first == 0 || size.second == 0 || size == RowsColumns{region.rows, region.columns})
          continue;
        SCOPED_TRACE(::testing::Message() << "unlisted level " << level << ", " << size.first << "," << size.second);
        RowRequest request = asked(size);
        std::string error;
        EXPECT_FALSE(checkSubSampledSize(*frame_, request, plugin_->fileName(), path_, error));
        EXPECT_NE(error.find("this region"), std::string::npos) << error;
        EXPECT_EQ(error.find("this frame"), std::string::npos) << error;
      }
    }
    for (const auto &[level, size] : listed) {
      SCOPED_TRACE(::testing::Message() << "level " << level << ", " << size.first << "," << size.second);
      RowRequest request = asked(size);
      std::string error;
      ASSERT_TRUE(checkSubSampledSize(*frame_, request, plugin_->fileName(), path_, error)) << error;
      DeliveredSamples rows;
      ASSERT_TRUE(read(request, rows, error)) << error;
      EXPECT_TRUE(rows.fourthBytesAll255);
      expectSame(rows.samples,
                 crop(levels_[size_t(level)], region.row >> level, region.column >> level, size.first, size.second));
    }
  }
}

// Odd sizes, 3 to 6 levels, grey and RGB of both generations, 16-bit grey of generation 3; a crop at
// level 1 of a 50 x 50 image of 5 levels (4 levels left), whose level 4 is the stored image's level 5,
// 2 x 2, and not made.
const Image kImages[] = {
    {"mg3Grey", true, 1, 8, 157, 133, 4},
    {"mg3Rgb", true, 3, 8, 203, 99, 3},
    {"mg3GreyCropped", true, 1, 8, 50, 50, 5, mg3test::ImageHeader::Crop{3, 2, 22, 20, 1}},
    {"mg3Grey16", true, 1, 16, 301, 211, 6},
    {"mg3RgbDeep", true, 3, 8, 95, 71, 6},
    {"mg2Grey", false, 1, 8, 175, 121, 5},
    {"mg2Rgb", false, 3, 8, 97, 163, 3},
    {"mg2GreyDeep", false, 1, 8, 129, 67, 6},
};

INSTANTIATE_TEST_SUITE_P(Images, LevelReads, ::testing::ValuesIn(kImages),
                         [](const auto &info) { return std::string(info.param.name); });

// The sizes of the whole frame that `info` lists, as numbers.
std::vector<std::pair<int, RowsColumns>> listedSizes(const nlohmann::json &frame) {
  std::vector<std::pair<int, RowsColumns>> sizes;
  for (const nlohmann::json &level : frame["levels"])
    for (const nlohmann::json &size : level["sizes"]) {
      RowsColumns parsed{0, 0};
      std::sscanf(size.get<std::string>().c_str(), "%d,%d", &parsed.first, &parsed.second);
      sizes.push_back({level["level"].get<int>(), parsed});
    }
  return sizes;
}

class TinyLevels : public LevelsFixture, public ::testing::TestWithParam<Image> {
 protected:
  void SetUp() override { open(GetParam()); }
  void TearDown() override { close(); }
};

// Images whose coarsest level has a side of 2: generation 3 does not synthesise it, generation 2 reads
// it. Every size that `info` lists reads as its level; a level that is not made is not listed, `info`
// names it with why, and a read at its size is refused in those words.
TEST_P(TinyLevels, NoListedLevelFailsToRead) {
  const Image &image = GetParam();
  EXPECT_EQ(madeLevels(), image.mg3 ? image.levels - 1 : image.levels);
  const nlohmann::json frame = nlohmann::json::parse(describeFrame(0, *frame_, plugin_->fileName(), path_).dump());
  const std::vector<std::pair<int, RowsColumns>> listed = listedSizes(frame);
  std::vector<std::pair<int, RowsColumns>> expected{{0, {int(image.height), int(image.width)}}};
  for (const auto &size : expectedSizes(int(image.height), int(image.width))) expected.push_back(size);
  EXPECT_EQ(listed, expected);
  for (const auto &[level, size] : listed) {
    SCOPED_TRACE(::testing::Message() << "level " << level << ", " << size.first << "," << size.second);
    RowRequest request;
    request.subsample = true;
    request.rows = size.first;
    request.columns = size.second;
    std::string error;
    ASSERT_TRUE(checkSubSampledSize(*frame_, request, plugin_->fileName(), path_, error)) << error;
    DeliveredSamples rows;
    ASSERT_TRUE(read(request, rows, error)) << error;
    expectSame(rows.samples, crop(levels_[size_t(level)], 0, 0, size.first, size.second));
  }
  if (!image.mg3) {
    EXPECT_FALSE(frame.contains("unsynthesisedLevels"));
    return;
  }
  const int unmade = image.levels, scale = 1 << unmade;
  const RowsColumns kept{int(image.height + scale - 1) / scale, int(image.width + scale - 1) / scale};
  const std::string why = "the MG3 decoder synthesises no level of fewer than 3 rows or columns";
  EXPECT_EQ(frame["unsynthesisedLevels"],
            nlohmann::json::array({{{"level", unmade},
                                    {"size", std::to_string(kept.first) + "," + std::to_string(kept.second)},
                                    {"reason", why}}}));
  // Of its two sizes, one that no level made has (40 x 40 halved 5 times with the remainder kept is
  // level 4's size with the remainder dropped).
  const bool keptIsMade = std::any_of(listed.begin(), listed.end(), [&](const auto &l) { return l.second == kept; });
  const RowsColumns unmadeSize = keptIsMade ? RowsColumns{int(image.height) / scale, int(image.width) / scale} : kept;
  const std::string size = std::to_string(unmadeSize.first) + "," + std::to_string(unmadeSize.second);
  RowRequest request;
  request.subsample = true;
  request.rows = unmadeSize.first;
  request.columns = unmadeSize.second;
  std::string error;
  EXPECT_FALSE(checkSubSampledSize(*frame_, request, plugin_->fileName(), path_, error));
  EXPECT_EQ(error.find("--subsample " + size + ": that is this frame's size at level " + std::to_string(unmade) +
                       ", but the frame delivers levels down to " + std::to_string(unmade - 1) + " only: level " +
                       std::to_string(unmade) + " of the image, " + std::to_string(kept.first) + "," +
                       std::to_string(kept.second) + ", is not synthesised: " + why + ";"),
            0u)
      << error;
}

const Image kTinyImages[] = {
    {"mg3Grey64x5", true, 1, 8, 64, 5, 2},  {"mg3Grey64x6", true, 1, 8, 64, 6, 2},
    {"mg3Grey64x7", true, 1, 8, 64, 7, 2},  {"mg3Rgb64x8", true, 3, 8, 64, 8, 2},
    {"mg3Grey5x64", true, 1, 8, 5, 64, 2},  {"mg3Grey40x40", true, 1, 8, 40, 40, 5},
    {"mg2Grey64x5", false, 1, 8, 64, 5, 2}, {"mg2Rgb8x64", false, 3, 8, 8, 64, 2},
};

INSTANTIATE_TEST_SUITE_P(Images, TinyLevels, ::testing::ValuesIn(kTinyImages),
                         [](const auto &info) { return std::string(info.param.name); });

// The crop of a whole level at (row, column), padded with 255 where it passes the level's edge.
Samples cropPadded(const Samples &whole, int row, int column, int rows, int columns) {
  Samples out{rows, columns, whole.bands, {}};
  for (int y = row; y < row + rows; ++y)
    for (int x = column; x < column + columns; ++x)
      for (int b = 0; b < whole.bands; ++b)
        out.values.push_back(y < whole.rows && x < whole.columns ? whole.at(y, x, b) : 255);
  return out;
}

// A size that a host asks for a region, whatever velim takes, and the level the rows come from.
struct HostSize {
  const char *name;
  Image image;
  Region region;
  RowsColumns wanted;
  int level;
};

void PrintTo(const HostSize &c, std::ostream *out) { *out << c.name; }

class HostSizes : public LevelsFixture, public ::testing::TestWithParam<HostSize> {
 protected:
  void SetUp() override { open(GetParam().image); }
  void TearDown() override { close(); }
};

// The rows are the chosen level's image from the region's first row and column halved as often, as
// many as asked: past the region's edge they are the image's pixels, past the image's edge white.
TEST_P(HostSizes, ReadTheLevelFromTheRegionsStart) {
  const HostSize &c = GetParam();
  RowRequest request;
  request.region = true;
  request.firstRow = c.region.row;
  request.firstColumn = c.region.column;
  request.lastRow = c.region.row + c.region.rows - 1;
  request.lastColumn = c.region.column + c.region.columns - 1;
  request.subsample = true;
  request.rows = c.wanted.first;
  request.columns = c.wanted.second;
  DeliveredSamples rows;
  std::string error;
  ASSERT_TRUE(read(request, rows, error)) << error;
  expectSame(rows.samples, cropPadded(levels_[size_t(c.level)], c.region.row >> c.level, c.region.column >> c.level,
                                      c.wanted.first, c.wanted.second));
}

const Image kSeventeenRows{"mg3Grey17x33", true, 1, 8, 33, 17, 3};
const Image kForty{"mg3Grey40", true, 1, 8, 40, 40, 3};
const Image kMg2{"mg2Grey", false, 1, 8, 37, 41, 3};

// More than twice a region's rows is nearest to full size (7 x 8 of 3 rows, not level 3's 3 x 5); a
// size of no level is taken from the level of the reduction (the region's rows over those asked)
// rounded to a whole number and that to the nearest power of two, the larger of two as near, which is
// not always the level nearest by rows (17 rows at 12 are full size, though level 1's 9 rows are
// nearer; 40 at 16 are level 2's 10 rows, though level 1's 20 are nearer); beyond the image's levels,
// the coarsest.
INSTANTIATE_TEST_SUITE_P(
    Table, HostSizes,
    ::testing::Values(HostSize{"twiceTheRegionsRows", kSeventeenRows, {0, 0, 3, 16}, {6, 8}, 0},
                      HostSize{"aboveTwiceTheRegionsRows", kSeventeenRows, {0, 0, 3, 16}, {7, 8}, 0},
                      HostSize{"fiveTimesTheRegionsRows", kSeventeenRows, {0, 0, 3, 16}, {16, 8}, 0},
                      HostSize{"aboveTheRowsPastTheImage", kSeventeenRows, {10, 20, 3, 13}, {12, 30}, 0},
                      HostSize{"mg2AboveTheRegionsRows", kMg2, {5, 7, 3, 16}, {7, 20}, 0},
                      HostSize{"pastTheRegionsColumns", kForty, {0, 0, 10, 10}, {3, 9}, 2},
                      HostSize{"noLevelsSize", kForty, {0, 0, 10, 10}, {5, 7}, 1},
                      HostSize{"pastTheImagesEdge", kForty, {30, 30, 10, 10}, {3, 9}, 2},
                      HostSize{"noLevelsSizeInside", kForty, {12, 5, 17, 26}, {9, 20}, 1},
                      HostSize{"mg2NoLevelsSize", kMg2, {8, 4, 20, 30}, {6, 11}, 2},
                      HostSize{"beyondTheLevels", kForty, {0, 0, 40, 40}, {2, 2}, 3},
                      HostSize{"reductionRoundingToOne", kSeventeenRows, {0, 0, 17, 33}, {12, 20}, 0},
                      HostSize{"reductionRoundingToOneOf40", kForty, {0, 0, 40, 40}, {27, 27}, 0},
                      HostSize{"reductionRoundingToThree", kForty, {0, 0, 40, 40}, {16, 16}, 2},
                      HostSize{"reductionRoundingToSix", kForty, {0, 0, 40, 40}, {7, 7}, 3}),
    [](const auto &info) { return std::string(info.param.name); });

// Grey images of 1 or 2 rows or columns, 0 to 2 levels, of both generations; those of 130 rows are
// decoded in three strips of the kit's, which share coefficients.
struct TinyImage {
  bool mg3;
  int rows, columns, levels;
};

void PrintTo(const TinyImage &image, std::ostream *out) {
  *out << (image.mg3 ? "mg3 " : "mg2 ") << image.rows << "x" << image.columns << " of " << image.levels << " levels";
}

std::vector<TinyImage> tinyImages() {
  const RowsColumns sizes[] = {{1, 64}, {64, 1}, {2, 64}, {64, 2}, {2, 2}, {1, 2}, {2, 1}, {1, 1}, {130, 1}, {130, 2}};
  std::vector<TinyImage> images;
  for (bool mg3 : {false, true})
    for (const RowsColumns &size : sizes)
      for (int levels = 0; levels <= 2; ++levels) images.push_back({mg3, size.first, size.second, levels});
  return images;
}

// The writer's pixels at full size; generation 2 codes 8-bit grey exactly there.
Samples writtenPixels(const TinyImage &image) {
  Samples out{image.rows, image.columns, 1, {}};
  for (int32_t value : sidsamples::pattern(uint32_t(image.columns), uint32_t(image.rows), 0, 255))
    out.values.push_back(value);
  return out;
}

// The PNM that velim writes for 8-bit samples.
std::string pnmOf(const Samples &samples) {
  std::string out = std::string(samples.bands == 3 ? "P6" : "P5") + "\n" + std::to_string(samples.columns) + " " +
                    std::to_string(samples.rows) + "\n255\n";
  for (int value : samples.values) out.push_back(char(value));
  return out;
}

class TinyImages : public LevelsFixture, public ::testing::TestWithParam<TinyImage> {
 protected:
  void SetUp() override {
    const TinyImage &image = GetParam();
    path_ = folder_.path() + "/tiny.sid";
    const Bytes bytes =
        image.mg3
            ? mg3test::writeLosslessFile(
                  sidsamples::mg3Sample(uint32_t(image.columns), uint32_t(image.rows), 1, 8, uint8_t(image.levels)))
            : sidsamples::writeMG2Sample({uint32_t(image.columns), uint32_t(image.rows), 1, uint32_t(image.levels), 0});
    ASSERT_TRUE(sidsamples::writeFile(path_, bytes));
    std::string error;
    plugin_ = LoadedPlugin::load(binFolder() + "/sidcodec.so", error);
    ASSERT_NE(plugin_, nullptr) << error;
    file_.reset(plugin_->codec()->openReadFile(FileSpecifier::fromUtf8(path_), nullptr));
    ASSERT_NE(file_, nullptr);
    frame_.reset(file_->openFrame(0));
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override { close(); }
};

// Generation 2 reads every size that `info` lists, full size as the writer's pixels and each level as
// the whole level cropped. Generation 3 makes no level of fewer than 3 rows or columns, so such an
// image is made at no level: `info` lists none and names every one, the host gets no rows and velim
// refuses the read in those words, whatever it asks.
TEST_P(TinyImages, ListOnlyWhatTheyDeliver) {
  const TinyImage &image = GetParam();
  int rows = 0, columns = 0;
  frame_->getSize(rows, columns);
  ASSERT_EQ(rows, image.rows);
  ASSERT_EQ(columns, image.columns);
  const nlohmann::json frame = nlohmann::json::parse(describeFrame(0, *frame_, plugin_->fileName(), path_).dump());
  std::string output;
  const int status = runCommand(std::string(VELIM_TOOL) + " read " + path_ + " --frame 0 --out -", output, true);
  if (image.mg3) {
    EXPECT_EQ(frame["levels"], nlohmann::json::array());
    const std::string why = "the MG3 decoder synthesises no level of fewer than 3 rows or columns";
    nlohmann::json unmade = nlohmann::json::array();
    for (int level = 0; level <= image.levels; ++level) {
      const int scale = 1 << level;
      unmade.push_back({{"level", level},
                        {"size", std::to_string((image.rows + scale - 1) / scale) + "," +
                                     std::to_string((image.columns + scale - 1) / scale)},
                        {"reason", why}});
    }
    EXPECT_EQ(frame["unsynthesisedLevels"], unmade);
    EXPECT_EQ(std::unique_ptr<RowIteratorInterface>(frame_->createRowIterator()), nullptr);
    const std::string refusal = "velim: " + path_ + ": the frame gives no rows: the image, " +
                                std::to_string(image.rows) + "," + std::to_string(image.columns) +
                                ", is not synthesised at full size nor at any level: " + why + "\n";
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, refusal);
    const std::string half =
        std::to_string(std::max(1, image.rows / 2)) + "," + std::to_string(std::max(1, image.columns / 2));
    EXPECT_EQ(
        runCommand(std::string(VELIM_TOOL) + " read " + path_ + " --frame 0 --out - --subsample " + half, output, true),
        1);
    EXPECT_EQ(output, refusal);
    return;
  }
  EXPECT_FALSE(frame.contains("unsynthesisedLevels"));
  ASSERT_EQ(status, 0) << output;
  EXPECT_TRUE(output == pnmOf(writtenPixels(image)));
  reader_.adopt(Quovane::MrSIDImageReader::create());
  ASSERT_EQ(reader_->initialize(Quovane::QVFilePath(path_.c_str()), false, 1, 3), Quovane::QV_STATUS_SUCCESS);
  ASSERT_EQ(reader_->getNumLevels(), image.levels);
  for (int level = 0; level <= image.levels; ++level) levels_.push_back(readWholeLevel(*reader_, level));
  std::vector<std::pair<int, RowsColumns>> expected{{0, {image.rows, image.columns}}};
  for (const auto &size : expectedSizes(image.rows, image.columns)) expected.push_back(size);
  EXPECT_EQ(listedSizes(frame), expected);
  for (const auto &[level, size] : expected) {
    SCOPED_TRACE(::testing::Message() << "level " << level << ", " << size.first << "," << size.second);
    RowRequest request;
    request.subsample = level > 0;
    request.rows = size.first;
    request.columns = size.second;
    std::string error;
    ASSERT_TRUE(checkSubSampledSize(*frame_, request, plugin_->fileName(), path_, error)) << error;
    DeliveredSamples delivered;
    ASSERT_TRUE(read(request, delivered, error)) << error;
    expectSame(delivered.samples,
               level == 0 ? writtenPixels(image) : crop(levels_[size_t(level)], 0, 0, size.first, size.second));
  }
}

INSTANTIATE_TEST_SUITE_P(Images, TinyImages, ::testing::ValuesIn(tinyImages()), [](const auto &info) {
  const TinyImage &image = info.param;
  return std::string(image.mg3 ? "mg3_" : "mg2_") + std::to_string(image.rows) + "x" + std::to_string(image.columns) +
         "_" + std::to_string(image.levels);
});

class VelimReads : public LevelsFixture, public ::testing::Test {
 protected:
  void TearDown() override { close(); }

  // `velim read` of frame 0 to the standard output; its exit status, and what it printed on either.
  int velimRead(const std::string &options, std::string &output) {
    return runCommand(std::string(VELIM_TOOL) + " read " + path_ + " --frame 0 --out -" + options, output, true);
  }

  // The read gives the crop of the level at the region's first row and column halved as often.
  void expectLevelCrop(const std::string &options, int level, int row, int column, int rows, int columns) {
    SCOPED_TRACE(options);
    std::string output;
    ASSERT_EQ(velimRead(options, output), 0) << output;
    EXPECT_TRUE(output == pnmOf(crop(levels_[size_t(level)], row >> level, column >> level, rows, columns)));
  }
};

// A 3 x 64 region at 1 x 32 is level 1's, not level 2's (the sample files of the sample maker).
TEST_F(VelimReads, ThreeRowsAtHalfTheirColumnsAreLevelOne) {
  std::vector<std::string> samples;
  ASSERT_TRUE(makeSamples(folder_.path(), samples));
  for (const char *name : {"/sid/mg3grey.sid", "/sid/mg2rgb.sid"}) {
    SCOPED_TRACE(name);
    openFile(folder_.path() + name);
    expectLevelCrop(" --region 0,0,2,63 --subsample 1,32", 1, 0, 0, 1, 32);
    close();
  }
}

// 1 x 6 is level 4's size of a 7 x 93 region alone; 2 x 8 level 6's of 65 x 512.
TEST_F(VelimReads, DeepLevelsOfShortRegions) {
  open({"mg3Grey", true, 1, 8, 200, 150, 5});
  expectLevelCrop(" --region 30,40,36,132 --subsample 1,6", 4, 30, 40, 1, 6);
  close();
  open({"mg3Wide", true, 1, 8, 512, 160, 6});
  expectLevelCrop(" --region 0,0,64,511 --subsample 2,8", 6, 0, 0, 2, 8);
}

// A region of one column is not reduced, and is refused saying so, of the region.
TEST_F(VelimReads, ARegionOfOneColumnIsRefusedSayingWhy) {
  open({"mg3Grey40", true, 1, 8, 40, 40, 3});
  std::string output;
  EXPECT_EQ(velimRead(" --region 20,37,21,37 --subsample 1,1", output), 1);
  EXPECT_EQ(output, "velim: " + path_ +
                        ": --subsample 1,1: this region is delivered at its own size only, 2,1: it has one column, "
                        "and the frame reduces rows and columns only together\n");
}

}  // namespace
