// Rectangles of the MG3 decoder: made from a size, moved, met and contained, clamped to non-negative
// coordinates and sized at other levels, with the overflows that the coordinates can reach.
#include <gtest/gtest.h>

#include <climits>

#include "mg3/container/MG3RectOps.h"

using namespace Quovane;

namespace {

// Corners are inclusive, so the width is 9 - 2 + 1 and the height 7 - 3 + 1.
const MG3Rect kBox(2, 3, 9, 7);  // 8 x 5

}  // namespace

TEST(MG3RectOps, MadeFromASizeAndMoved) {
  const struct {
    int32_t x0, y0, width, height;
    QVStatusCode status;
    // A size of zero or less is no error: it gives the one empty rectangle (0, 1, -1, 0), whatever
    // the origin. The limit applies to the last pixel: from INT_MAX a width of 1 still fits, a
    // width of 2 would end at INT_MAX + 1.
    MG3Rect out;
  } sized[] = {
      {2, 3, 8, 5, QV_STATUS_SUCCESS, kBox},
      {-4, 0, 1, 1, QV_STATUS_SUCCESS, MG3Rect(-4, 0, -4, 0)},
      {5, 5, 0, 3, QV_STATUS_SUCCESS, MG3Rect(0, 1, -1, 0)},
      {5, 5, 3, -1, QV_STATUS_SUCCESS, MG3Rect(0, 1, -1, 0)},
      {INT_MAX, 0, 1, 1, QV_STATUS_SUCCESS, MG3Rect(INT_MAX, 0, INT_MAX, 0)},
      {INT_MAX, 0, 2, 1, QV_STATUS_MG3_COORDINATE_OVERFLOW, MG3Rect(7, 7, 7, 7)},
      {0, 2, 1, INT_MAX, QV_STATUS_MG3_COORDINATE_OVERFLOW, MG3Rect(7, 7, 7, 7)},
  };
  for (const auto &c : sized) {
    // A marker: on overflow the expected rectangle is this one, so a failed call must leave its
    // output untouched.
    MG3Rect out(7, 7, 7, 7);
    EXPECT_EQ(MG3RectOps::fromSize(c.x0, c.y0, c.width, c.height, out), c.status) << c.x0 << "," << c.width;
    EXPECT_EQ(out, c.out) << c.x0 << "," << c.width;
  }
  const struct {
    int32_t dx, dy;
    QVStatusCode status;
    MG3Rect out;
  } moved[] = {
      {0, 0, QV_STATUS_SUCCESS, kBox},
      {-2, 10, QV_STATUS_SUCCESS, MG3Rect(0, 13, 7, 17)},
      {INT_MAX - 9, 0, QV_STATUS_SUCCESS, MG3Rect(INT_MAX - 7, 3, INT_MAX, 7)},
      {INT_MAX - 8, 0, QV_STATUS_MG3_COORDINATE_OVERFLOW, MG3Rect(7, 7, 7, 7)},
      {0, INT_MAX, QV_STATUS_MG3_COORDINATE_OVERFLOW, MG3Rect(7, 7, 7, 7)},
      {INT_MIN, 0, QV_STATUS_SUCCESS, MG3Rect(INT_MIN + 2, 3, INT_MIN + 9, 7)},
  };
  // The right edge 9 sets the limit: a move by INT_MAX - 9 lands exactly on INT_MAX, one more
  // overflows.
  for (const auto &c : moved) {
    MG3Rect out(7, 7, 7, 7);
    EXPECT_EQ(MG3RectOps::offset(kBox, c.dx, c.dy, out), c.status) << c.dx << "," << c.dy;
    EXPECT_EQ(out, c.out) << c.dx << "," << c.dy;
  }
}

TEST(MG3RectOps, MeetsContainsAndClamps) {
  const struct {
    MG3Rect other;
    // contains asks whether the box holds the other, lies whether the box lies in the other. Empty
    // rectangles give false for all three, even (4, 4, 3, 6), whose corners each lie inside the
    // box, so comparing corners alone would not do.
    bool meets, contains, lies;
  } cases[] = {
      {kBox, true, true, true},
      {MG3Rect(3, 4, 8, 6), true, true, false},
      {MG3Rect(9, 7, 12, 12), true, false, false},   // one corner pixel shared
      {MG3Rect(10, 3, 12, 7), false, false, false},  // edge to edge
      {MG3Rect(0, 0, 20, 20), true, false, true},
      {MG3Rect(0, 1, -1, 0), false, false, false},  // empty
      {MG3Rect(4, 4, 3, 6), false, false, false},   // empty inside the box
  };
  for (const auto &c : cases) {
    EXPECT_EQ(MG3RectOps::intersects(kBox, c.other), c.meets) << c.other.x0 << "," << c.other.y0;
    EXPECT_EQ(MG3RectOps::intersects(c.other, kBox), c.meets) << c.other.x0 << "," << c.other.y0;
    EXPECT_EQ(MG3RectOps::contains(kBox, c.other), c.contains) << c.other.x0 << "," << c.other.y0;
    EXPECT_EQ(MG3RectOps::contains(c.other, kBox), c.lies) << c.other.x0 << "," << c.other.y0;
  }
  // Each coordinate is raised to 0 by itself, so the result may be empty: here the bottom 0 ends
  // above the top 4, and it is not replaced by the usual empty rectangle.
  EXPECT_EQ(MG3RectOps::clampToOrigin(MG3Rect(-3, 4, -1, -8)), MG3Rect(0, 4, 0, 0));
  EXPECT_EQ(MG3RectOps::clampToOrigin(kBox), kBox);
}

TEST(MG3RectOps, SizeAtALevelRoundsUp) {
  const struct {
    MG3Rect rect;
    // Positive levels halve and round up, 5 rows becoming 3 at level 1, and never go below 1;
    // negative ones double, 8 becoming 32 at -2. Level 40 exceeds the bits of an int32_t, so it
    // cannot serve as a plain shift count. The overflows are 2^27 * 16 = 2^31, and a full-range
    // width of 2^32 that is still 2^31 after halving.
    int32_t level;
    QVStatusCode status;
    int32_t width, height;
  } cases[] = {
      {kBox, 0, QV_STATUS_SUCCESS, 8, 5},
      {kBox, 1, QV_STATUS_SUCCESS, 4, 3},
      {kBox, 3, QV_STATUS_SUCCESS, 1, 1},
      {kBox, 40, QV_STATUS_SUCCESS, 1, 1},
      {kBox, -2, QV_STATUS_SUCCESS, 32, 20},
      {MG3Rect(0, 0, (1 << 27) - 1, 0), -4, QV_STATUS_MG3_COORDINATE_OVERFLOW, -7, -7},
      {MG3Rect(INT_MIN, 0, INT_MAX, 0), 1, QV_STATUS_MG3_COORDINATE_OVERFLOW, -7, -7},
      {MG3Rect(0, 1, -1, 0), 0, QV_STATUS_MG3_BAD_REQUEST, -7, -7},
  };
  for (const auto &c : cases) {
    // No size can be -7, so finding it afterwards shows that a refused call wrote nothing.
    int32_t width = -7, height = -7;
    EXPECT_EQ(MG3RectOps::sizeAtLevel(c.rect, c.level, width, height), c.status) << c.level;
    EXPECT_EQ(width, c.width) << c.level;
    EXPECT_EQ(height, c.height) << c.level;
  }
}
