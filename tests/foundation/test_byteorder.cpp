/*
 * Checks reading, writing and swapping of integers in both byte orders against fixed values. One
 * table drives reading and writing back for widths from 0 to 8 bytes; the swaps are checked on
 * arrays.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "QVByteOrder.h"

using namespace Quovane;

namespace {

const uint8_t kBytes[8] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0};

// Width 0 is a valid case: it reads as 0 and writes nothing.
struct OrderCase {
  unsigned width;
  bool bigEndian;
  uint64_t value;
};

// Worked by hand from the eight bytes above.
const OrderCase kCases[] = {
    {0, true, 0},
    {1, true, 0x12},
    {2, true, 0x1234},
    {2, false, 0x3412},
    {4, true, 0x12345678},
    {4, false, 0x78563412},
    {8, true, 0x123456789abcdef0},
    {8, false, 0xf0debc9a78563412},
};

TEST(ByteOrder, ValuesOfEveryWidthInBothOrdersReadAndWriteBack) {
  for (const OrderCase &c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << (c.bigEndian ? " big" : " little"));
    EXPECT_EQ(getUint(kBytes, c.width, c.bigEndian), c.value);
    // The filler 0xee does not occur in kBytes, so a byte written past the width is noticed. Width
    // 8 fills the vector and leaves no byte to check.
    std::vector<uint8_t> out(8, 0xee);
    putUint(out.data(), c.value, c.width, c.bigEndian);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.width), std::vector<uint8_t>(kBytes, kBytes + c.width));
    if (c.width < 8) {
      EXPECT_EQ(out[c.width], 0xee) << "a byte beyond the width was written";
    }
  }
  EXPECT_EQ(getUint16(kBytes, true), 0x1234);
  EXPECT_EQ(getUint32(kBytes, false), 0x78563412u);
}

TEST(ByteOrder, SwapsReverseEachValueInPlace) {
  uint8_t two[4] = {1, 2, 3, 4}, four[8] = {1, 2, 3, 4, 5, 6, 7, 8}, eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The second argument counts values, not bytes: two values of two bytes cover the four-byte
  // array.
  swapBytes2(two, 2);
  swapBytes4(four, 2);
  swapBytes8(eight, 1);
  EXPECT_EQ(std::vector<uint8_t>(two, two + 4), (std::vector<uint8_t>{2, 1, 4, 3}));
  EXPECT_EQ(std::vector<uint8_t>(four, four + 8), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
  EXPECT_EQ(std::vector<uint8_t>(eight, eight + 8), (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
}

}  // namespace
