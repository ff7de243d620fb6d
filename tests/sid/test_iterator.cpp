// The row iterator over synthetic stages: the level chosen for a sub-sampled size, the rows of each
// strip, and the rows delivered, whole, as sub-regions and reduced, across strip boundaries.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Light_MutexHolder.h"
#include "MrSidRowIteratorUC.h"
#include "SidFixture.h"
#include "SyntheticStage.h"
#include "velimcore/RowBuffer.h"

using namespace SidTest;

namespace {

// With a budget this small every strip has the least number of rows, 10.
constexpr uint64_t kTenRowStrips = 1;

// The bytes the host should get for `columns` pixels from (column, row) of `level`.
std::vector<uint8_t> expectedRow(const Layout &layout, int level, int column, int row, int columns) {
  std::vector<uint8_t> bytes;
  for (int c = 0; c < columns; ++c) {
    if (layout.deliveredBits == 8) {
      bytes.push_back(uint8_t(sampleAt(column + c, row, level, 0)));
    } else if (layout.deliveredBits == 16) {
      const uint16_t value = sampleAt(column + c, row, level, 0);
      uint8_t pair[2];
      std::memcpy(pair, &value, 2);
      bytes.insert(bytes.end(), pair, pair + 2);
    } else {
      for (int band = 0; band < 3; ++band) bytes.push_back(uint8_t(sampleAt(column + c, row, level, band)));
      bytes.push_back(255);
    }
  }
  return bytes;
}

std::vector<std::vector<uint8_t>> readAllRows(MrSidRowIteratorUC &rows) {
  std::vector<std::vector<uint8_t>> out;
  Velim::RowBuffer buffer(rows.bytesPerRow());
  for (int r = 0; r < rows.numRows(); ++r) {
    EXPECT_TRUE(rows.readRow(buffer));
    out.emplace_back(buffer.data(), buffer.data() + buffer.numBytes());
    rows.nextRow();
  }
  return out;
}

MrSidRowIteratorUC iteratorOver(SyntheticStage &stage, const Layout &layout, uint64_t budget) {
  return MrSidRowIteratorUC(&stage, int(stage.getHeight()), int(stage.getWidth()), layout.deliveredBits, budget);
}

}  // namespace

struct LevelCase {
  int levels;
  int regionRows;
  int subSampledRows;  // 0: no sub-sampling
  int level;
};

void PrintTo(const LevelCase &c, std::ostream *out) {
  *out << c.regionRows << " rows to " << c.subSampledRows << " of " << c.levels << " levels";
}

class LevelChoice : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelChoice, DecodesAtTheNearestPowerOfTwo) {
  const LevelCase &c = GetParam();
  auto stage = makeStage(1200, 1200, kGrey8.space, kGrey8.bands, kGrey8.type, c.levels);
  auto rows = iteratorOver(*stage, kGrey8, MrSidRowIteratorUC::kStripBudgetBytes);
  rows.setRegionStart(40, 80);
  rows.setRegionEnd(40 + c.regionRows - 1, 999);
  if (c.subSampledRows) rows.setSubSampledSize(Velim::Size{100, c.subSampledRows});
  ASSERT_TRUE(rows.beginRows());
  Velim::RowBuffer buffer(rows.bytesPerRow());
  ASSERT_TRUE(rows.readRow(buffer));
  ASSERT_EQ(stage->reads.size(), 1u);
  const QVIScene &scene = stage->reads[0];
  const int scale = 1 << c.level;
  EXPECT_DOUBLE_EQ(scene.getMag(), 1.0 / scale);
  EXPECT_DOUBLE_EQ(scene.getRow(), 40 / scale);
  EXPECT_DOUBLE_EQ(scene.getCol(), 80 / scale);
}

// Reductions 1000/250 = 4 (x 4.5); 6 lies halfway between 4 and 8 and takes 8; 3 halfway between 2 and
// 4 takes 4; a region under half the wanted rows is nearest to full size and takes level 0; a power
// beyond the image's levels takes the coarsest level.
INSTANTIATE_TEST_SUITE_P(Table, LevelChoice,
                         ::testing::Values(LevelCase{3, 1000, 0, 0}, LevelCase{3, 1000, 250, 2},
                                           LevelCase{3, 600, 100, 3}, LevelCase{3, 300, 100, 2},
                                           LevelCase{3, 500, 100, 2}, LevelCase{3, 150, 100, 1},
                                           LevelCase{3, 100, 90, 0}, LevelCase{3, 100, 250, 0},
                                           LevelCase{3, 960, 48, 3}, LevelCase{1, 960, 240, 1}));

struct RegionLevelCase {
  const char *name;
  int levels, decodedLevels;  // decodedLevels -1: all of them
  int regionRows, regionColumns;
  Velim::Size wanted;
  int level;
};

void PrintTo(const RegionLevelCase &c, std::ostream *out) { *out << c.name; }

class RegionLevelChoice : public ::testing::TestWithParam<RegionLevelCase> {};

TEST_P(RegionLevelChoice, TakesTheLevelWhoseSizeTheWantedOneIs) {
  const RegionLevelCase &c = GetParam();
  auto stage = makeStage(1200, 1200, kGrey8.space, kGrey8.bands, kGrey8.type, c.levels);
  stage->decodedLevels = c.decodedLevels;
  auto rows = iteratorOver(*stage, kGrey8, MrSidRowIteratorUC::kStripBudgetBytes);
  rows.setRegionStart(40, 80);
  rows.setRegionEnd(40 + c.regionRows - 1, 80 + c.regionColumns - 1);
  rows.setSubSampledSize(c.wanted);
  ASSERT_TRUE(rows.beginRows());
  const auto all = readAllRows(rows);
  ASSERT_FALSE(stage->reads.empty());
  const int scale = 1 << c.level;
  EXPECT_DOUBLE_EQ(stage->reads[0].getMag(), 1.0 / scale);
  ASSERT_EQ(all.size(), size_t(c.wanted.rows));
  for (int r = 0; r < c.wanted.rows; ++r)
    EXPECT_EQ(all[size_t(r)], expectedRow(kGrey8, c.level, 80 / scale, 40 / scale + r, c.wanted.columns)) << r;
}

// The size of one level alone (the region halved, the remainder dropped on both or kept on both) is
// read from that level, where the rows alone would take another (3 / 1 lies halfway between 2 and 4,
// 65 / 2 nearest 32, 7 / 1 nearest 8). A size that two levels have, and any other, keep the rows' level,
// and no level beyond those the decoder makes is taken.
INSTANTIATE_TEST_SUITE_P(Table, RegionLevelChoice,
                         ::testing::Values(RegionLevelCase{"threeRowsAtHalfTheColumns", 3, -1, 3, 64, {32, 1}, 1},
                                           RegionLevelCase{"threeRowsAtAQuarterKept", 3, -1, 3, 64, {16, 1}, 2},
                                           RegionLevelCase{"sixtyFiveRowsAtLevelSix", 6, -1, 65, 512, {8, 2}, 6},
                                           RegionLevelCase{"sevenRowsAtLevelFour", 5, -1, 7, 93, {6, 1}, 4},
                                           RegionLevelCase{"sevenRowsAtLevelThreeKept", 5, -1, 7, 93, {12, 1}, 3},
                                           RegionLevelCase{"sizeOfTwoLevels", 3, -1, 3, 3, {1, 1}, 2},
                                           RegionLevelCase{"notALevelsSize", 3, -1, 3, 64, {30, 1}, 2},
                                           RegionLevelCase{"levelBeyondTheDecodedOnes", 5, 3, 7, 93, {6, 1}, 3},
                                           RegionLevelCase{
                                               "rowsBeyondTheDecodedLevels", 3, 1, 1000, 920, {100, 250}, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

struct StripCase {
  const char *name;
  Layout layout;
  uint32_t width, height;
  int subSampledColumns, subSampledRows;  // 0: no sub-sampling
  int level;
  int stripRows;
};

void PrintTo(const StripCase &c, std::ostream *out) { *out << c.name; }

class StripRows : public ::testing::TestWithParam<StripCase> {};

// The budget is a hundredth of the real one, so each figure is the real one's for rows a hundredth as
// long: 160-byte rows get 13,107 rows as 16,000-byte rows do.
TEST_P(StripRows, FollowTheBudget) {
  const StripCase &c = GetParam();
  constexpr uint64_t kBudget = MrSidRowIteratorUC::kStripBudgetBytes / 100;
  auto stage = makeStage(c.width, c.height, c.layout.space, c.layout.bands, c.layout.type, 3);
  auto rows = iteratorOver(*stage, c.layout, kBudget);
  if (c.subSampledRows) rows.setSubSampledSize(Velim::Size{c.subSampledColumns, c.subSampledRows});
  ASSERT_TRUE(rows.beginRows());
  const auto all = readAllRows(rows);
  ASSERT_FALSE(stage->reads.empty());
  EXPECT_EQ(stage->reads[0].getNumRows(), c.stripRows);
  const size_t strips = (size_t(rows.numRows()) + c.stripRows - 1) / c.stripRows;
  EXPECT_EQ(stage->reads.size(), strips);
  EXPECT_EQ(all.back(), expectedRow(c.layout, c.level, 0, rows.numRows() - 1, rows.numColumns()));
}

INSTANTIATE_TEST_SUITE_P(Table, StripRows,
                         ::testing::Values(StripCase{"rgb160ByteRows", kRgb8, 40, 13200, 0, 0, 0, 13107},
                                           StripCase{"fewerRowsThanTheBudget", kGrey8, 1000, 500, 0, 0, 0, 500},
                                           StripCase{"grey16", kGrey16, 1000, 3000, 0, 0, 0, 1048},
                                           StripCase{"rowsAboveATenthOfTheBudget", kRgb8, 52429, 25, 0, 0, 0, 10},
                                           StripCase{"subSampledRowsBoundTheStrip", kGrey8, 1000, 4000, 250, 1000, 2,
                                                     1000}),
                         [](const auto &info) { return std::string(info.param.name); });

// A 203 x 157 image of 3 levels, read in strips of 10 rows over rows 13 to 150 and columns 21 to 190.
class Content : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    stage = makeStage(203, 157, layout.space, layout.bands, layout.type, 3);
    rows = std::make_unique<MrSidRowIteratorUC>(stage.get(), 157, 203, layout.deliveredBits, kTenRowStrips);
    rows->setRegionStart(13, 21);
    rows->setRegionEnd(150, 190);
  }

  const Layout &layout = GetParam();
  QVIRef<SyntheticStage> stage;
  std::unique_ptr<MrSidRowIteratorUC> rows;
};

TEST_P(Content, SubRegionAtFullSizeAcrossStrips) {
  ASSERT_EQ(rows->numRows(), 138);
  ASSERT_EQ(rows->numColumns(), 170);
  ASSERT_TRUE(rows->beginRows());
  const auto all = readAllRows(*rows);
  EXPECT_EQ(stage->reads.size(), 14u);
  for (int r = 0; r < 138; ++r) ASSERT_EQ(all[r], expectedRow(layout, 0, 21, 13 + r, 170)) << "row " << r;

  // Beginning again starts from the region's first row.
  ASSERT_TRUE(rows->beginRows());
  Velim::RowBuffer again(rows->bytesPerRow());
  ASSERT_TRUE(rows->readRow(again));
  EXPECT_EQ(std::vector<uint8_t>(again.data(), again.data() + again.numBytes()), all[0]);
}

TEST_P(Content, SubSampledSubRegionAtLevelTwoAcrossStrips) {
  rows->setSubSampledSize(Velim::Size{42, 34});
  ASSERT_TRUE(rows->beginRows());
  ASSERT_EQ(rows->numRows(), 34);
  ASSERT_EQ(rows->numColumns(), 42);
  EXPECT_EQ(rows->bytesPerSubSampledRow(), 42 * layout.deliveredBits / 8);
  const auto all = readAllRows(*rows);
  EXPECT_EQ(stage->reads.size(), 4u);
  for (int r = 0; r < 34; ++r) ASSERT_EQ(all[r], expectedRow(layout, 2, 21 / 4, 13 / 4 + r, 42)) << "row " << r;
}

// The image at level 2 is 51 columns wide, so 50 columns from column 5 reach 4 beyond it: every row
// keeps its place, its first 46 pixels decoded and the rest the strip's fill.
TEST_P(Content, RowsKeepTheirPlaceWhenTheLevelIsNarrowerThanTheWantedColumns) {
  rows->setSubSampledSize(Velim::Size{50, 34});
  ASSERT_TRUE(rows->beginRows());
  const auto all = readAllRows(*rows);
  const size_t pixelBytes = size_t(layout.deliveredBits / 8);
  for (int r = 0; r < 34; ++r) {
    std::vector<uint8_t> expected = expectedRow(layout, 2, 5, 3 + r, 46);
    expected.resize(50 * pixelBytes, 0xFF);
    ASSERT_EQ(all[r], expected) << "row " << r;
  }
}

// 40 rows from row 3 of level 2 reach 3 rows beyond its 40: they keep the fill, not the rows that an
// earlier strip left in the strip buffer.
TEST_P(Content, RowsBelowTheLevelKeepTheFill) {
  rows->setSubSampledSize(Velim::Size{42, 40});
  ASSERT_TRUE(rows->beginRows());
  const auto all = readAllRows(*rows);
  for (int r = 0; r < 40; ++r) {
    const std::vector<uint8_t> expected =
        3 + r < 40 ? expectedRow(layout, 2, 5, 3 + r, 42) : std::vector<uint8_t>(42 * layout.deliveredBits / 8, 0xFF);
    ASSERT_EQ(all[r], expected) << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Content, ::testing::Values(kGrey8, kGrey16, kRgb8),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Region, CoordinatesAreClampedToTheFrame) {
  auto stage = makeStage(30, 20, kGrey8.space, kGrey8.bands, kGrey8.type, 0);
  auto rows = iteratorOver(*stage, kGrey8, kTenRowStrips);
  rows.setRegionStart(-5, 40);
  rows.setRegionEnd(100, -1);
  int row = -1, column = -1;
  rows.getRegionStart(row, column);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 29);
  rows.getRegionEnd(row, column);
  EXPECT_EQ(row, 19);
  EXPECT_EQ(column, 0);
  rows.setFullRegion();
  EXPECT_EQ(rows.numRows(), 20);
  EXPECT_EQ(rows.numColumns(), 30);
}

TEST(SubSampling, SizesOfZeroOrLessOrNotBelowTheFrameLeaveItOff) {
  auto stage = makeStage(30, 20, kGrey16.space, kGrey16.bands, kGrey16.type, 2);
  auto rows = iteratorOver(*stage, kGrey16, kTenRowStrips);
  for (const Velim::Size wanted : {Velim::Size{0, 10}, Velim::Size{15, -1}, Velim::Size{30, 10}, Velim::Size{15, 20}}) {
    rows.setSubSampledSize(wanted);
    EXPECT_EQ(rows.numRows(), 20);
    EXPECT_EQ(rows.numColumns(), 30);
    EXPECT_EQ(rows.bytesPerRow(), 60);
  }
  rows.setSubSampledSize(Velim::Size{15, 10});
  EXPECT_EQ(rows.numColumns(), 15);
  rows.clearSubSampling();
  EXPECT_EQ(rows.numColumns(), 30);
}

TEST(Failure, RowsBeyondTheHostsRowLengthAreRefusedBeforeAnyAllocation) {
  auto stage = makeStage(INT_MAX, 20, kRgb8.space, kRgb8.bands, kRgb8.type, 0);
  auto rows = iteratorOver(*stage, kRgb8, MrSidRowIteratorUC::kStripBudgetBytes);
  EXPECT_EQ(rows.bytesPerRow(), 0);
  EXPECT_FALSE(rows.beginRows());
  Velim::RowBuffer buffer(16);
  EXPECT_FALSE(rows.readRow(buffer));
  EXPECT_TRUE(stage->reads.empty());
}

TEST(Failure, ReadRowBeforeBeginRowsWritesNothing) {
  auto stage = makeStage(30, 20, kGrey8.space, kGrey8.bands, kGrey8.type, 0);
  auto rows = iteratorOver(*stage, kGrey8, kTenRowStrips);
  Velim::RowBuffer buffer(30);
  buffer.fill(7);
  EXPECT_FALSE(rows.readRow(buffer));
  EXPECT_EQ(buffer.data()[0], 7);
  ASSERT_TRUE(rows.beginRows());
  rows.endRows();
  EXPECT_FALSE(rows.readRow(buffer));
}

TEST(Failure, ADecodeThatThrowsAnswersFalseAndFreesTheLock) {
  auto stage = makeStage(30, 20, kGrey8.space, kGrey8.bands, kGrey8.type, 0);
  stage->throwOnDecode = true;
  auto rows = iteratorOver(*stage, kGrey8, kTenRowStrips);
  ASSERT_TRUE(rows.beginRows());
  Velim::RowBuffer buffer(rows.bytesPerRow());
  EXPECT_FALSE(rows.readRow(buffer));
  bool taken = false;
  std::thread other([&] {
    bool acquired = false;
    taken = Light_MutexHolder::processLock().tryLock(acquired, 0) && acquired;
    if (taken) Light_MutexHolder::processLock().unlock();
  });
  other.join();
  EXPECT_TRUE(taken);
  // Once the decoder recovers, the same strip is decoded and delivered.
  stage->throwOnDecode = false;
  ASSERT_TRUE(rows.readRow(buffer));
  EXPECT_EQ(std::vector<uint8_t>(buffer.data(), buffer.data() + 30), expectedRow(kGrey8, 0, 0, 0, 30));
}

// A row whose strip fails is refused, also when asked again, and the buffer keeps what it held. A host
// that goes on past rows it could not read gets the rows it is on once decodes succeed again, also in a
// later strip.
TEST(Failure, RowsOfAFailedDecodeAreRefusedAndKeepTheirPlace) {
  auto stage = makeStage(30, 40, kGrey8.space, kGrey8.bands, kGrey8.type, 0);
  auto rows = iteratorOver(*stage, kGrey8, kTenRowStrips);
  ASSERT_TRUE(rows.beginRows());
  Velim::RowBuffer buffer(rows.bytesPerRow());
  buffer.fill(7);
  const auto deliversRow = [&](int row) {
    stage->failure = QV_STATUS_SUCCESS;
    return rows.readRow(buffer) &&
           std::vector<uint8_t>(buffer.data(), buffer.data() + 30) == expectedRow(kGrey8, 0, 0, row, 30);
  };
  stage->failure = QV_STATUS_MG3_READ_FAILED;
  for (int r : {0, 1, 2}) {
    EXPECT_FALSE(rows.readRow(buffer)) << r;
    EXPECT_FALSE(rows.readRow(buffer)) << r << " again";
    rows.nextRow();
  }
  EXPECT_EQ(buffer.data()[0], 7);
  EXPECT_TRUE(deliversRow(3));
  stage->failure = QV_STATUS_MG2_READ_FAILED;
  for (int r = 3; r < 14; ++r) rows.nextRow();
  EXPECT_FALSE(rows.readRow(buffer));
  EXPECT_TRUE(deliversRow(14));
}

TEST(Failure, RowsPastTheLastAreRefused) {
  auto stage = makeStage(30, 12, kGrey8.space, kGrey8.bands, kGrey8.type, 0);
  auto rows = iteratorOver(*stage, kGrey8, kTenRowStrips);
  ASSERT_TRUE(rows.beginRows());
  readAllRows(rows);
  Velim::RowBuffer buffer(rows.bytesPerRow());
  EXPECT_FALSE(rows.readRow(buffer));
}
