// The coefficient arrays of the subband tree: band views, the cursor, copies into another array, a
// node taking over a band, what a node's synthesis requires of its children, and the store that
// serves one strip's planes again to the next.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "QVUtilException.h"
#include "mg2/transform/Array2D.h"
#include "mg2/transform/Array2DCursor.h"
#include "mg2/transform/MG2PlaneRecycler.h"
#include "mg2/transform/MG2Subband.h"
#include "mg2/transform/MG2SynthesisChecks.h"

using namespace Quovane;

namespace {

using Floats = std::vector<float>;

// Turns the outcome of a step into one status, so that refused and accepted cases fit the same
// table. Only QVUtilException is caught; another exception leaves the helper and fails the test.
QVStatusCode statusOf(const std::function<void()> &step) {
  try {
    step();
    return QV_STATUS_SUCCESS;
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
}

// bands planes of width x height; sample (x, y) of band b holds first + 100 b + 10 y + x.
void fill(Array2D<float> &a, uint32_t width, uint32_t height, float first = 0) {
  // Rows lie getStride() samples apart, which need not equal the width, so samples are addressed
  // through the stride. With first = 7, sample (0, 1) of band 0 becomes 17.
  a.allocate(width, height);
  for (uint32_t b = 0; b < a.getNumBands(); ++b)
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) a.getPlane(b)[y * a.getStride() + x] = first + 100.0f * b + 10.0f * y + x;
}

// Takes width samples from each row and leaves out what the stride adds, so the result compares
// directly with a written-out list. The array must have planes.
Floats planeOf(const Array2D<float> &a, uint32_t band) {
  Floats out;
  for (uint32_t y = 0; y < a.getHeight(); ++y)
    for (uint32_t x = 0; x < a.getWidth(); ++x) out.push_back(a.getPlane(band)[y * a.getStride() + x]);
  return out;
}

TEST(Array2D, BandViewsBorrowAPlane) {
  Array2D<float> a(2);
  fill(a, 3, 2);
  {
    // The inner scope ends the view before the plane is read again through its owner: a view that
    // freed what it borrowed would show up there.
    Array2D<float> view(a, 1);
    EXPECT_EQ(1u, view.getNumBands());
    EXPECT_EQ(a.getPlane(1), view.getPlane(0));
    EXPECT_EQ(3u, view.getWidth());
    EXPECT_EQ(2u, view.getHeight());
    EXPECT_EQ(a.getStride(), view.getStride());
  }
  EXPECT_EQ((Floats{100, 101, 102, 110, 111, 112}), planeOf(a, 1)) << "the view leaves the plane to its owner";
  EXPECT_EQ(QV_STATUS_MG2_SUBBAND_INDEX, statusOf([&] { Array2D<float> view(a, 2); }));

  a.clear();
  EXPECT_EQ(Floats(6, 0.0f), planeOf(a, 0));
  EXPECT_EQ(Floats(6, 0.0f), planeOf(a, 1));
}

TEST(Array2D, CopiesIntoAnotherArrayAndFreesItsPlanes) {
  Array2D<float> target(2);
  // Nothing fills the target, so the zeros expected around the block come from allocate itself.
  target.allocate(4, 3);
  Array2D<float> block(2);
  fill(block, 2, 2, 1);
  block.copyInto(target, 1, 1);
  EXPECT_FALSE(block.hasPlanes());
  EXPECT_EQ((Floats{0, 0, 0, 0, 0, 1, 2, 0, 0, 11, 12, 0}), planeOf(target, 0));
  EXPECT_EQ((Floats{0, 0, 0, 0, 0, 101, 102, 0, 0, 111, 112, 0}), planeOf(target, 1));

  // The target is 4 x 3. A block 2 wide fits at column 2 (2 + 2 = 4) but not at column 3. The
  // offset 0xFFFFFFFF plus 2 is 1 in 32 bits, so a bounds check done in that width would let it
  // pass.
  const struct {
    const char *name;
    uint32_t bands, width, height, column, row;
    bool targetPlanes;
    QVStatusCode status;
  } cases[] = {
      {"at the bottom-right corner", 2, 2, 2, 2, 1, true, QV_STATUS_SUCCESS},
      {"one column too far", 2, 2, 2, 3, 0, true, QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BOUNDS},
      {"one row too far", 2, 2, 2, 0, 2, true, QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BOUNDS},
      {"an offset that wraps 32 bits", 2, 2, 2, 0xFFFFFFFFu, 0, true, QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BOUNDS},
      {"a target without planes", 2, 1, 1, 0, 0, false, QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BOUNDS},
      {"another band count", 1, 1, 1, 0, 0, true, QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BANDS},
  };
  // Both arrays are made anew for each case, since a successful copy takes the source's planes
  // away.
  for (const auto &c : cases) {
    Array2D<float> to(2);
    if (c.targetPlanes) to.allocate(4, 3);
    Array2D<float> from(c.bands);
    fill(from, c.width, c.height);
    EXPECT_EQ(c.status, statusOf([&] { from.copyInto(to, c.column, c.row); })) << c.name;
  }
}

TEST(Array2DCursor, WalksPlaneByPlaneAndJumpsOnlyFromTheStart) {
  Array2D<float> a(2);
  fill(a, 3, 2);
  Floats walked;
  for (Array2DCursor<float> cursor(a); !cursor.isAtEnd(); cursor.next()) walked.push_back(*cursor);
  EXPECT_EQ((Floats{0, 1, 2, 10, 11, 12, 100, 101, 102, 110, 111, 112}), walked);

  // A plane has 6 samples: jump 4 lands on row 1, column 1 (11), jump 6 on the first sample of
  // band 1, and 12 is one past the last. 1 << 40 is 0 in its low 32 bits, so a truncated count
  // would land on the first sample instead of the end.
  const struct {
    uint64_t count;
    float value;  // -1: at the end
  } jumps[] = {{0, 0}, {4, 11}, {6, 100}, {11, 112}, {12, -1}, {1ull << 40, -1}};
  for (const auto &j : jumps) {
    Array2DCursor<float> cursor(a);
    cursor.advance(j.count);
    EXPECT_EQ(j.value < 0, cursor.isAtEnd()) << j.count;
    if (j.value >= 0) {
      EXPECT_EQ(j.value, *cursor) << j.count;
    }
  }

  Array2DCursor<float> moved(a);
  // A jump of 0 leaves the cursor at its start, so the jump of 2 is still allowed; after that even
  // a jump of 1 is refused.
  moved.advance(0);
  moved.advance(2);
  EXPECT_EQ(2.0f, *moved);
  EXPECT_EQ(QV_STATUS_MG2_BUFFER_MISMATCH_CURSOR, statusOf([&] { moved.advance(1); }));
  Array2DCursor<float> stepped(a);
  stepped.next();
  EXPECT_EQ(QV_STATUS_MG2_BUFFER_MISMATCH_CURSOR, statusOf([&] { stepped.advance(1); }));

  Array2D<float> none(1);
  EXPECT_TRUE(Array2DCursor<float>(none).isAtEnd());
}

TEST(MG2Subband, TakesOverABandOfItsOwnSize) {
  // A leaf of 4 x 3 samples with two bands.
  MG2Subband node(4, 3, 2, 0, 0, {0, 0, 3, 2}, nullptr, false, false);
  Array2D<float> one(1);
  fill(one, 4, 3, 7);
  const float *plane = one.getPlane(0);
  node.takeBand(one, 1);
  EXPECT_EQ(plane, node.getPlane(1));
  EXPECT_FALSE(one.hasPlanes()) << "the plane moved with its ownership";
  EXPECT_FALSE(node.hasPlanes()) << "band 0 has no plane yet";
  Array2D<float> other(1);
  fill(other, 4, 3);
  node.takeBand(other, 0);
  EXPECT_TRUE(node.hasPlanes());
  EXPECT_EQ(17.0f, node.getPlane(1)[node.getStride() + 0]);

  // A band is taken only from an array with one band, the node's 4 x 3 size and a plane. The array
  // fits has all of these, so only band index 2 can cause its refusal.
  Array2D<float> two(2), wide(1), none(1), fits(1);
  fill(two, 4, 3);
  fill(wide, 5, 3);
  fill(fits, 4, 3);
  const struct {
    const char *name;
    Array2D<float> &array;
    uint32_t band;
    QVStatusCode status;
  } cases[] = {
      {"two planes", two, 0, QV_STATUS_MG2_BUFFER_MISMATCH_TAKE_BAND},
      {"another width", wide, 0, QV_STATUS_MG2_BUFFER_MISMATCH_TAKE_BAND},
      {"no plane", none, 0, QV_STATUS_MG2_BUFFER_MISMATCH_TAKE_BAND},
      {"a band the node does not have", fits, 2, QV_STATUS_MG2_SUBBAND_INDEX},
  };
  for (const auto &c : cases) EXPECT_EQ(c.status, statusOf([&] { node.takeBand(c.array, c.band); })) << c.name;
}

// The tree builds children that pass every check; children given other columns, strides or halves
// given other rows are refused before any sample is read.
TEST(MG2SynthesisChecks, ChildrenAndHalvesMustAgree) {
  // Regions include their last row and column, so {0, 0, 3, 3} covers 4 x 4 samples. sameColumns
  // shares columns 0 to 3 with a, though its rows differ; otherColumns covers 1 to 4.
  MG2Subband a(8, 8, 1, 0, 0, {0, 0, 3, 3}, nullptr, false, false);
  MG2Subband sameColumns(8, 8, 1, 0, 0, {0, 4, 3, 7}, nullptr, false, false);
  MG2Subband otherColumns(8, 8, 1, 0, 0, {1, 0, 4, 3}, nullptr, false, false);
  a.allocate(4, 4);
  sameColumns.allocate(4, 4);
  otherColumns.allocate(4, 4);
  // Its columns agree with those of a, so only the fifth allocated column, which changes the
  // stride, is left to refuse.
  MG2Subband wider(8, 8, 1, 0, 0, {0, 4, 3, 7}, nullptr, false, false);
  wider.allocate(5, 4);
  const struct {
    const char *name;
    const MG2Subband &high;
    bool xHigh;
    QVStatusCode status;
  } sides[] = {
      {"agreeing children", sameColumns, false, QV_STATUS_SUCCESS},
      {"x-low columns", otherColumns, false, QV_STATUS_MG2_BUFFER_MISMATCH_LOW_COLUMNS},
      {"x-high columns", otherColumns, true, QV_STATUS_MG2_BUFFER_MISMATCH_HIGH_COLUMNS},
      {"x-low strides", wider, false, QV_STATUS_MG2_BUFFER_MISMATCH_LOW_STRIDE},
      {"x-high strides", wider, true, QV_STATUS_MG2_BUFFER_MISMATCH_HIGH_STRIDE},
  };
  for (const auto &c : sides)
    EXPECT_EQ(c.status, statusOf([&] { MG2SynthesisChecks::checkSide(a, c.high, c.xHigh); })) << c.name;

  // The pointers are null, so the halves have to be compared by their ranges alone, without
  // reading a sample.
  const MG2LiftedSignal rows0to5{nullptr, nullptr, -3, 4, 0, 5};
  const MG2LiftedSignal rows0to6{nullptr, nullptr, -3, 4, 0, 6};
  const MG2LiftedSignal rows1to6{nullptr, nullptr, -2, 4, 1, 6};
  EXPECT_EQ(QV_STATUS_SUCCESS, statusOf([&] { MG2SynthesisChecks::checkHalves(rows0to5, rows0to5); }));
  EXPECT_EQ(QV_STATUS_MG2_BUFFER_MISMATCH_ROW_HEIGHT,
            statusOf([&] { MG2SynthesisChecks::checkHalves(rows0to5, rows0to6); }));
  // Here the last rows agree and the first rows differ, so comparing only the ends would not be
  // enough.
  EXPECT_EQ(QV_STATUS_MG2_BUFFER_MISMATCH_ROW_HEIGHT,
            statusOf([&] { MG2SynthesisChecks::checkHalves(rows0to6, rows1to6); }));

  // A one-level tree whose y-high child was given rows of another stride.
  for (const bool damaged : {false, true}) {
    MG2Subband root(8, 8, 1, 1, 0, {0, 0, 7, 7}, nullptr, false, false);
    for (const bool x : {false, true})
      for (const bool y : {false, true}) {
        MG2Subband &child = *root.getChild(x, y);
        const MG2Rect &r = child.getRegion();
        // Only the child low in x and high in y gets the extra column, hence the low stride
        // status; the undamaged round shows that the tree is otherwise accepted.
        child.allocate(uint32_t(r.width()) + (damaged && !x && y ? 1 : 0), uint32_t(r.height()));
      }
    MG2Subband::Scratch scratch;
    EXPECT_EQ(damaged ? QV_STATUS_MG2_BUFFER_MISMATCH_LOW_STRIDE : QV_STATUS_SUCCESS,
              statusOf([&] { root.synthesizeTree(nullptr, scratch); }));
  }
}

// Planes that come back serve later arrays, zeroed where asked, whatever array they went out with;
// a plane follows a band that another node takes over, and goes back to its own store.
TEST(MG2PlaneRecycler, PlanesComeBackAndServeAgain) {
  MG2PlaneRecycler store;
  Array2D<float> strip(2);
  strip.setStore(&store);
  strip.allocate(100, 10);
  const float *first[2] = {strip.getPlane(0), strip.getPlane(1)};
  // Leaves nonzero samples in the planes, so that zeros found after reuse must have been written
  // by the later allocate.
  fill(strip, 100, 10, 7);
  strip.freePlanes();
  Array2D<float> next(2);
  next.setStore(&store);
  // 90 x 11 = 990 samples fit into planes that held 100 x 10 = 1000, so reuse is possible although
  // neither dimension is the same.
  next.allocate(90, 11);
  for (uint32_t b = 0; b < 2; ++b) {
    EXPECT_TRUE(next.getPlane(b) == first[0] || next.getPlane(b) == first[1]);
    EXPECT_EQ(planeOf(next, b), Floats(990, 0.0f));
  }
  // A plane far too large for the request is not handed out for it; one too small never is.
  Array2D<float> wide(1);
  wide.setStore(&store);
  wide.allocate(300, 100);
  EXPECT_NE(wide.getPlane(0), first[0]);
  EXPECT_NE(wide.getPlane(0), first[1]);
  next.freePlanes();
  MG2Subband node(2, 2, 1, 0, 0, {0, 0, 1, 1}, nullptr, false, false);
  node.setPlaneStore(&store);
  Array2D<float> band(1);
  band.setStore(&store);
  band.allocate(2, 2, false);
  const float *taken = band.getPlane(0);
  node.takeBand(band, 0);
  EXPECT_EQ(node.getPlane(0), taken);
  node.freePlanes();
  wide.freePlanes();
  // By now each array has given its planes back or passed them on, so the store is released with
  // none in use.
  store.release();
}

}  // namespace
