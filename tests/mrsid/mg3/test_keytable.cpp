// The flat hash table that scans keep image ids and query keys in, and that indexes packets: every key
// put in is found again with its value, keys never put in are not, through growth and whatever pattern
// the keys follow; and a table that cannot grow says so and keeps what it held.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "FailingAllocation.h"
#include "mg3/database/DBKeyTable.h"

using namespace Quovane;

namespace {

// Ids that count up, ids that share their low bits, the extremes, and -1, which matches any image (the
// largest key), as keys of their 32 bits.
std::vector<uint32_t> someIds() {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < 3000; ++i) ids.push_back(i);
  for (int32_t i = 1; i < 2000; ++i) ids.push_back(int32_t(uint32_t(i) << 20));
  ids.insert(ids.end(), {-1, -2, INT32_MIN, INT32_MAX, 0x7FFF0000});
  return std::vector<uint32_t>(ids.begin(), ids.end());
}

// Those ids under query numbers in the high half, and the largest keys.
std::vector<uint64_t> someKeys() {
  std::vector<uint64_t> keys;
  for (const uint32_t id : someIds())
    for (uint64_t query = 0; query < 9; query += 4) keys.push_back(query << 32 | id);
  keys.insert(keys.end(), {~uint64_t(0), ~uint64_t(0) - 1, uint64_t(1) << 63, (uint64_t(1) << 56) - 1});
  return keys;
}

}  // namespace

TEST(DBKeyTable, ASetFindsWhatWasPutInAndNothingElse) {
  DBKeySet<uint32_t> set;
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains(0));
  EXPECT_FALSE(set.contains(uint32_t(-1)));
  const std::vector<uint32_t> ids = someIds();
  std::set<uint32_t> in;
  for (size_t i = 0; i < ids.size(); i += 2) {
    bool added;
    ASSERT_NE(set.insert(ids[i], {}, &added), nullptr);
    EXPECT_TRUE(added);
    ASSERT_NE(set.insert(ids[i], {}, &added), nullptr);  // again: no second entry
    EXPECT_FALSE(added);
    in.insert(ids[i]);
  }
  EXPECT_EQ(set.size(), in.size());
  for (const uint32_t id : ids) EXPECT_EQ(set.contains(id), in.count(id) == 1) << id;
}

TEST(DBKeyTable, KeepsEachKeysValueThroughGrowth) {
  DBKeyTable<uint64_t, uint32_t> table;
  const std::vector<uint64_t> keys = someKeys();
  std::map<uint64_t, uint32_t> expected;
  for (size_t i = 0; i < keys.size(); i += 3) {
    uint32_t *value = table.insert(keys[i], uint32_t(i));
    ASSERT_NE(value, nullptr);
    *value += 1;
    expected[keys[i]] = uint32_t(i) + 1;
    // A key held keeps its value: the initial value of a second insert is not taken.
    EXPECT_EQ(*table.insert(keys[i], 7), uint32_t(i) + 1);
  }
  EXPECT_EQ(table.size(), expected.size());
  for (const uint64_t key : keys) {
    const uint32_t *value = table.find(key);
    const auto at = expected.find(key);
    ASSERT_EQ(value != nullptr, at != expected.end()) << key;
    if (value) {
      EXPECT_EQ(*value, at->second) << key;
    }
  }
}

TEST(DBKeyTable, ATableThatCannotGrowKeepsWhatItHeld) {
  DBKeyTable<uint64_t, uint8_t> table;
  uint64_t key = 0;
  // Up to its first growth and then to the next: 8 keys fill the first 16 slots half.
  for (; key < 8; ++key) ASSERT_NE(table.insert(key, uint8_t(key)), nullptr);
  for (const long failing : {0L, 1L}) {
    failingallocation::Allocations allocations(failing);
    EXPECT_EQ(table.insert(key, 99), nullptr) << "allocation " << failing << " fails";
  }
  EXPECT_EQ(table.size(), 8u);
  EXPECT_EQ(table.find(key), nullptr);
  for (uint64_t k = 0; k < 8; ++k) {
    ASSERT_NE(table.find(k), nullptr);
    EXPECT_EQ(*table.find(k), uint8_t(k));
  }
  EXPECT_NE(table.insert(key, 99), nullptr);
}

// A file names its ids: ids that all fall into one stretch of 4,096 slots under a multiplier known in
// advance (the golden ratio's), at every capacity up to 2^20, go in as quickly as any others.
TEST(DBKeyTable, IdsChosenToCollideCostWhatOtherIdsCost) {
  std::vector<uint32_t> ids;
  for (uint64_t id = 0; ids.size() < 150000; ++id)
    if (((id * 0x9E3779B97F4A7C15ull) >> 32 & ((uint64_t(1) << 20) - 1)) < 4096) ids.push_back(uint32_t(id));
  DBKeySet<uint32_t> set;
  const auto start = std::chrono::steady_clock::now();
  for (const uint32_t id : ids) ASSERT_NE(set.insert(id), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(set.size(), ids.size());
}
