// The flat sets a scan keeps image ids and query keys in: every id or key put in is found again, ids
// never put in are not, through growth and whatever pattern the ids follow.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "mg3/container/MG3IdSet.h"
#include "mg3/container/MG3KeyCounts.h"

using namespace Quovane;

namespace {

// Ids that count up, ids that share their low bits, the extremes, and -1, which matches any image.
std::vector<int32_t> someIds() {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < 3000; ++i) ids.push_back(i);
  for (int32_t i = 1; i < 2000; ++i) ids.push_back(int32_t(uint32_t(i) << 20));
  ids.insert(ids.end(), {-1, -2, INT32_MIN, INT32_MAX, 0x7FFF0000});
  return ids;
}

}  // namespace

TEST(MG3IdSet, FindsWhatWasPutInAndNothingElse) {
  MG3IdSet set;
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains(0));
  EXPECT_FALSE(set.contains(-1));
  const std::vector<int32_t> ids = someIds();
  std::set<int32_t> in;
  for (size_t i = 0; i < ids.size(); i += 2) {
    ASSERT_TRUE(set.insert(ids[i]));
    ASSERT_TRUE(set.insert(ids[i]));  // again: no second entry
    in.insert(ids[i]);
  }
  EXPECT_EQ(set.size(), in.size());
  for (const int32_t id : ids) EXPECT_EQ(set.contains(id), in.count(id) == 1) << id;
}

TEST(MG3KeyCounts, CountsEachKeyUpToTheLimit) {
  MG3KeyCounts counts;
  std::vector<uint64_t> keys;
  for (const int32_t id : someIds())
    for (uint64_t query = 0; query < 9; query += 4) keys.push_back(query << 32 | uint32_t(id));
  for (int round = 0; round < 3; ++round) {
    for (const uint64_t key : keys) {
      bool counted;
      ASSERT_TRUE(counts.countBelow(key, 2, counted));
      EXPECT_EQ(counted, round < 2) << key << " in round " << round;
    }
  }
  // A higher limit counts on from where the key stands.
  bool counted;
  ASSERT_TRUE(counts.countBelow(keys[0], 3, counted));
  EXPECT_TRUE(counted);
  ASSERT_TRUE(counts.countBelow(keys[0], 3, counted));
  EXPECT_FALSE(counted);
  ASSERT_TRUE(counts.countBelow(uint64_t(5) << 32 | 77u, 1, counted));
  EXPECT_TRUE(counted);
}
