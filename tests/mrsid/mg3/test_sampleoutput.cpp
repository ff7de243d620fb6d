// The last step of an MG3 decode: values clamped to the image's range and narrowed to each output type,
// against the plain rule (below the minimum the minimum, then above the maximum the maximum), for ranges
// in order, of one value, reversed, and at the ends of the types, over rows long enough for vector code
// and their ragged ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "mg3/decode/MG3SampleOutput.h"

using namespace Quovane;

namespace {

template <typename T>
std::vector<int64_t> written(int32_t type, const std::vector<int32_t> &src, int32_t low, int32_t high) {
  std::vector<T> dst(src.size());
  mg3WriteSamples(type, src.data(), dst.data(), src.size(), low, high);
  return std::vector<int64_t>(dst.begin(), dst.end());
}

std::vector<int64_t> writtenAs(int32_t type, const std::vector<int32_t> &src, int32_t low, int32_t high) {
  switch (type) {
    case 5:
      return written<uint8_t>(type, src, low, high);
    case 6:
      return written<int8_t>(type, src, low, high);
    case 7:
      return written<uint16_t>(type, src, low, high);
    default:
      return written<int16_t>(type, src, low, high);
  }
}

}  // namespace

TEST(MG3SampleOutput, ClampsAndNarrowsAsThePlainRule) {
  struct Range {
    int32_t type, minimum, maximum;
  } const ranges[] = {
      {5, 0, 255},        {5, 16, 235},     {5, 200, 40},   {5, 7, 7},          {6, -128, 127},
      {6, -5, 90},        {6, 30, -30},     {7, 0, 65535},  {7, 1000, 4095},    {7, 60000, 3},
      {8, -32768, 32767}, {8, -2048, 2047}, {8, 100, -100}, {5, -1000, 100000}, {8, INT32_MIN, INT32_MAX}};
  std::mt19937 rng(8);
  std::uniform_int_distribution<int32_t> near(-70000, 70000), any(INT32_MIN, INT32_MAX);
  for (const Range &r : ranges)
    for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(64), size_t(1001)}) {
      int32_t low, high;
      ASSERT_TRUE(mg3OutputRange(r.type, r.minimum, r.maximum, low, high));
      // The values next to both ends of the range, any values, and values near the types' ranges.
      const int64_t edges[] = {int64_t(low) - 1, low, high, int64_t(high) + 1};
      std::vector<int32_t> src(n);
      for (size_t i = 0; i < n; ++i)
        src[i] = i % 5 == 0   ? any(rng)
                 : i % 3 == 0 ? int32_t(std::clamp<int64_t>(edges[i % 4], INT32_MIN, INT32_MAX))
                              : near(rng);
      std::vector<int64_t> expected;
      for (int32_t v : src) expected.push_back(v < low ? low : v > high ? high : v);
      EXPECT_EQ(writtenAs(r.type, src, low, high), expected)
          << r.type << " " << r.minimum << ".." << r.maximum << " n " << n;
    }
}
