// Subblock storage orders: the pipe order against the worked 32 x 32 example and against the test writer's
// own reading over many geometries, one to one and inverted; order 5; the plane-descriptor walk with its
// arithmetic skips.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "MG3PlanesetWriter.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/planes/MG3PlaneDescIter.h"
#include "mg3/ordering/MG3SubblockIterFactory.h"
#include "mg3/ordering/OrderingPipe.h"

using namespace Quovane;

namespace {

MG3ImageInfo infoOf(uint32_t w, uint32_t h, uint8_t levels, uint16_t S, uint16_t bands = 1) {
  return MG3ImageInfo(0, w, h, levels, bands, 32, S, 5, 0, 255, 1, 0, 1, 0, 1, 0);
}

mg3test::Geometry geometryOf(uint32_t w, uint32_t h, uint8_t levels, uint16_t S) {
  mg3test::ImageHeader header;
  header.width = w;
  header.height = h;
  header.levels = levels;
  header.subblockSize = S;
  return mg3test::Geometry::of(header);
}

using Block = std::tuple<int, uint32_t, uint32_t>;  // subband, row, column

}  // namespace

// 32 x 32, S 4, two levels: the finest level's block rows 0 and 1 (subbands 5 to 8, each left to right),
// then the coarsest level's row 0 (subbands 0 to 4), then the finest rows 2 and 3, then the coarsest row 1.
TEST(OrderingPipe, StoresTheWorkedExampleInItsOrder) {
  std::vector<Block> expected;
  const auto finestRow = [&](uint32_t r) {
    for (int s = 5; s <= 8; ++s)
      for (uint32_t c = 0; c < 4; ++c) expected.emplace_back(s, r, c);
  };
  const auto coarsestRow = [&](uint32_t r) {
    for (int s = 0; s <= 4; ++s)
      for (uint32_t c = 0; c < 2; ++c) expected.emplace_back(s, r, c);
  };
  finestRow(0);
  finestRow(1);
  coarsestRow(0);
  finestRow(2);
  finestRow(3);
  coarsestRow(1);
  ASSERT_EQ(expected.size(), 84u);

  std::unique_ptr<OrderingPipe> pipe(OrderingPipe::create(infoOf(32, 32, 2, 4)));
  ASSERT_TRUE(pipe);
  ASSERT_EQ(pipe->getSubblockCount(), 84u);
  for (uint64_t p = 0; p < 84; ++p) {
    uint8_t s;
    uint32_t r, c;
    ASSERT_TRUE(pipe->subblockAt(p, s, r, c));
    EXPECT_EQ(Block(s, r, c), expected[p]) << p;
    EXPECT_EQ(pipe->positionOf(s, r, c), p);
  }
  uint8_t s;
  uint32_t r, c;
  EXPECT_FALSE(pipe->subblockAt(84, s, r, c));
}

// positionOf maps every subblock one to one onto 0 to N-1, subblockAt inverts it (asked in order and at
// random), and the test writer's separate reading of the order agrees.
TEST(OrderingPipe, IsOneToOneAndInvertibleOverManyGeometries) {
  std::mt19937 rng(17);
  int geometries = 0;
  for (uint16_t S : {1, 2, 3, 4, 5, 8, 32})
    for (uint32_t w : {3u, 7u, 16u, 33u, 70u, 100u, 257u})
      for (uint32_t h : {3u, 12u, 31u, 64u, 99u})
        for (uint8_t levels = 0; levels <= 4; ++levels) {
          if (uint64_t(w) * h / (uint64_t(S) * S) > 4000) continue;
          const MG3ImageInfo info = infoOf(w, h, levels, S);
          bool empty = false;
          for (uint8_t k = 0; k < info.getSubbandCount(); ++k)
            empty |= info.entry(k).width == 0 || info.entry(k).height == 0;
          std::unique_ptr<OrderingPipe> pipe(OrderingPipe::create(info));
          if (empty) {
            EXPECT_FALSE(pipe) << w << "x" << h << " L" << int(levels);
            continue;
          }
          ASSERT_TRUE(pipe) << w << "x" << h << " S" << S << " L" << int(levels);
          ++geometries;
          const mg3test::Geometry g = geometryOf(w, h, levels, S);
          const uint64_t n = info.getTotalSubblocks();
          std::vector<Block> at(n, Block(-1, 0, 0));
          for (uint8_t k = 0; k < info.getSubbandCount(); ++k)
            for (uint32_t r = 0; r < info.entry(k).rows; ++r)
              for (uint32_t c = 0; c < info.entry(k).columns; ++c) {
                const uint64_t p = pipe->positionOf(k, r, c);
                ASSERT_LT(p, n);
                ASSERT_EQ(std::get<0>(at[p]), -1) << "position " << p << " taken twice";
                at[p] = Block(k, r, c);
                ASSERT_EQ(mg3test::pipePosition(g, k, r, c), p);
              }
          std::uniform_int_distribution<uint64_t> anywhere(0, n - 1);
          for (uint64_t i = 0; i < n + 64; ++i) {
            const uint64_t p = i < n ? i : anywhere(rng);
            uint8_t s;
            uint32_t r, c;
            ASSERT_TRUE(pipe->subblockAt(p, s, r, c));
            ASSERT_EQ(Block(s, r, c), at[p]);
          }
        }
  EXPECT_GT(geometries, 300);
}

TEST(MG3SubblockIter, OrderFiveWalksEachSubbandInRasterOrder) {
  const MG3ImageInfo info = infoOf(20, 12, 1, 4);
  std::unique_ptr<MG3SubblockIter> iter(makeSubblockIter(5));
  ASSERT_TRUE(iter && iter->init(info));
  for (uint8_t k = 0; k < info.getSubbandCount(); ++k)
    for (uint32_t i = 0; i < uint32_t(info.entry(k).rows) * info.entry(k).columns; ++i) {
      ASSERT_FALSE(iter->ended());
      EXPECT_EQ(std::make_pair(iter->getSubband(), iter->getSubblock()), std::make_pair(k, i));
      iter->advance(1);
    }
  EXPECT_TRUE(iter->ended());
  EXPECT_EQ(iter->getSubband(), 255);
  EXPECT_EQ(iter->getSubblock(), 0xFFFFFFFFu);

  for (int code : {0, 2, 3, 4, 6, 255}) EXPECT_EQ(makeSubblockIter(code), nullptr) << code;
}

// skip(n) lands where n single steps land, carrying over bands and subblocks, in both orders; a skip past
// the end ends the walk at once, however long it is.
TEST(MG3PlaneDescIter, SkipsLikeSingleStepsAndEndsPastTheEnd) {
  std::mt19937 rng(23);
  for (int order : {1, 5}) {
    const MG3ImageInfo info = infoOf(37, 29, 2, 4, 3);
    MG3PlaneDescIter stepped, skipped;
    ASSERT_TRUE(stepped.init(info, order) && skipped.init(info, order));
    const uint64_t total = info.getTotalSubblocks() * 32 * 3;
    std::uniform_int_distribution<uint64_t> length(1, 250);
    uint64_t done = 0;
    while (!stepped.ended()) {
      const uint64_t n = length(rng);
      for (uint64_t i = 0; i < n && !stepped.ended(); ++i) stepped.next();
      skipped.skip(n);
      done += n;
      ASSERT_EQ(stepped.current().getKey(), skipped.current().getKey()) << order << " after " << done;
      ASSERT_EQ(stepped.ended(), skipped.ended());
      ASSERT_EQ(stepped.ended(), done >= total);
    }
    MG3PlaneDescIter fresh;
    ASSERT_TRUE(fresh.init(info, order));
    skipped.begin();
    EXPECT_EQ(skipped.current().getKey(), fresh.current().getKey());
    EXPECT_EQ(skipped.current().band, 0);
    EXPECT_EQ(skipped.current().plane, 0);
    skipped.skip(total - 1);
    EXPECT_FALSE(skipped.ended());
    EXPECT_EQ(skipped.current().band, 2);
    EXPECT_EQ(skipped.current().plane, 31);
    skipped.begin();
    skipped.skip((uint64_t(1) << 54) - 1);
    EXPECT_TRUE(skipped.ended());
  }
  MG3PlaneDescIter none;
  EXPECT_FALSE(none.init(infoOf(8, 8, 0, 4), 3));
  // Subbands without samples have no pipe order.
  EXPECT_FALSE(none.init(infoOf(3, 3, 3, 4), 1));
  EXPECT_TRUE(none.init(infoOf(3, 3, 3, 4), 5));
}
