// Run-length masks: row algebra against a bitset reference, bounds, dump format, components.
#include "QVIRunMask.h"
#include "QVIRunMaskComponents.h"
#include "QVIRunRowBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace Quovane;

namespace {

using Bits = std::vector<bool>;

// A run row from a column scan of the bits (null when nothing is selected).
QVIRunRow *rowFromBits(QVIRunRowBuilder &builder, const Bits &bits) {
  // The builder is shared between calls, so runs left from the previous row would otherwise end up
  // in this one.
  builder.clear();
  bool inside = false;
  int32_t start = 0;
  for (int32_t c = 0; c < int32_t(bits.size()); ++c) {
    if (bits[c] && !inside) {
      start = c;
      inside = true;
    } else if (!bits[c] && inside) {
      builder.append(start, c - 1);
      inside = false;
    }
  }
  // A run that reaches the last column meets no clear bit to close it. For the bits 1101 the loop
  // appends (0, 1) at column 2, and (3, 3) is appended here.
  if (inside) builder.append(start, int32_t(bits.size()) - 1);
  return builder.toRow();
}

Bits bitsFromRuns(const QVIRun *runs, uint32_t count, size_t width) {
  Bits bits(width, false);
  // Run ends are inclusive. The checked at() throws for a column outside the width, and a negative
  // column turns into a huge index, so a stray run fails the test instead of writing past the
  // bits.
  for (uint32_t i = 0; i < count; ++i)
    for (int32_t c = runs[i].start; c <= runs[i].end; ++c) bits.at(size_t(c)) = true;
  return bits;
}

Bits bitsFromRow(const QVIRunRow *row, size_t width) {
  return row ? bitsFromRuns(runRowBegin(row), row->count, width) : Bits(width, false);
}

// Sorted, non-overlapping; `separated` also demands a gap between neighbours.
void expectWellFormed(const QVIRun *runs, uint32_t count, bool separated) {
  for (uint32_t i = 0; i < count; ++i) {
    EXPECT_LE(runs[i].start, runs[i].end);
    if (i > 0) {
      // After a run ending at 4, the next may start at 5 if touching is allowed, but not before 6
      // if `separated` is set.
      EXPECT_GT(runs[i].start, runs[i - 1].end + (separated ? 1 : 0));
    }
  }
}

Bits randomBits(std::mt19937 &rng, size_t width) {
  // Runs of varying density, so that rows of many short and few long runs both occur.
  std::bernoulli_distribution density(std::uniform_real_distribution<double>(0.1, 0.9)(rng));
  Bits bits(width);
  for (size_t c = 0; c < width; ++c) bits[c] = density(rng);
  return bits;
}

// Runs go to the builder in the order given, without sorting or merging here, so a test can build
// a row that still needs normalizing. The caller frees the row or hands it to a mask.
QVIRunRow *makeRow(std::initializer_list<QVIRun> runs) {
  QVIRunRowBuilder builder;
  for (const QVIRun &run : runs) builder.append(run);
  return builder.toRow();
}

std::string printed(const QVIRunMask &mask, const uint32_t *const *labels) {
  char text[4096] = {};
  // The stream gets one byte less than the zeroed buffer, so the text stays terminated even when
  // the dump fills it. It has to be closed before the buffer is read, because closing flushes it.
  FILE *file = fmemopen(text, sizeof text - 1, "w");
  mask.print(file, labels);
  fclose(file);
  return text;
}

}  // namespace

TEST(RunMask, RowAlgebraMatchesBitsets) {
  std::mt19937 rng(20261215);
  QVIRunRowBuilder builder;
  for (int trial = 0; trial < 400; ++trial) {
    const size_t width = std::uniform_int_distribution<size_t>(1, 200)(rng);
    const Bits a = randomBits(rng, width);
    const Bits b = randomBits(rng, width);
    QVIRunRow *rowA = rowFromBits(builder, a);
    QVIRunRow *rowB = rowFromBits(builder, b);
    // Checking the round trip first means that a later mismatch points at the row algebra and not
    // at the conversion helpers.
    ASSERT_EQ(bitsFromRow(rowA, width), a);
    if (rowA) expectWellFormed(runRowBegin(rowA), rowA->count, true);

    Bits orBits(width), andBits(width);
    for (size_t c = 0; c < width; ++c) {
      orBits[c] = a[c] || b[c];
      andBits[c] = a[c] && b[c];
    }
    // Either row is null when no bit was drawn, and union and intersection are tried here only on
    // two real rows. The complement below does get a null row, which counts as all clear.
    if (rowA && rowB) {
      builder.clear();
      builder.appendUnion(rowA, rowB);
      EXPECT_EQ(bitsFromRuns(builder.getRuns(), builder.getCount(), width), orBits);
      // A union may hold touching runs, one from each operand, so only overlap is ruled out.
      expectWellFormed(builder.getRuns(), builder.getCount(), false);
      builder.clear();
      builder.appendIntersection(rowA, rowB);
      EXPECT_EQ(bitsFromRuns(builder.getRuns(), builder.getCount(), width), andBits);
      expectWellFormed(builder.getRuns(), builder.getCount(), false);
    }

    const int32_t low = std::uniform_int_distribution<int32_t>(0, int32_t(width) - 1)(rng);
    // Drawing the upper bound from `low` upwards keeps the range non-empty, with single columns
    // included.
    const int32_t high = std::uniform_int_distribution<int32_t>(low, int32_t(width) - 1)(rng);
    builder.clear();
    builder.appendComplement(rowA, low, high);
    Bits notBits(width, false);
    // Columns outside [low, high] stay clear in the reference, so the complement has to be clipped
    // to the range. For the bits 0110 with low 1 and high 3, only column 3 is set.
    for (int32_t c = low; c <= high; ++c) notBits[size_t(c)] = !a[size_t(c)];
    EXPECT_EQ(bitsFromRuns(builder.getRuns(), builder.getCount(), width), notBits);
    // Two runs of the complement have a run of the row between them, so there is a gap of at least
    // one column.
    expectWellFormed(builder.getRuns(), builder.getCount(), true);

    freeRunRow(rowA);
    freeRunRow(rowB);
  }
}

TEST(RunMask, MaskOperationsMatchBitsetsAndMayAlias) {
  std::mt19937 rng(7);
  QVIRunRowBuilder builder;
  for (int trial = 0; trial < 50; ++trial) {
    const size_t width = std::uniform_int_distribution<size_t>(1, 80)(rng);
    // Zero rows and unequal row counts are drawn as well, so empty masks and rows that only one
    // operand has are covered.
    const uint32_t rowsA = std::uniform_int_distribution<uint32_t>(0, 6)(rng);
    const uint32_t rowsB = std::uniform_int_distribution<uint32_t>(0, 6)(rng);
    std::vector<Bits> bitsA, bitsB;
    QVIRunMask a, b;
    ASSERT_EQ(a.reset(rowsA), QV_STATUS_SUCCESS);
    ASSERT_EQ(b.reset(rowsB), QV_STATUS_SUCCESS);
    for (uint32_t i = 0; i < rowsA; ++i) {
      bitsA.push_back(randomBits(rng, width));
      // The row belongs to the mask from here on, which is why this test frees none of its rows.
      a.setRow(i, rowFromBits(builder, bitsA.back()));
    }
    for (uint32_t i = 0; i < rowsB; ++i) {
      bitsB.push_back(randomBits(rng, width));
      b.setRow(i, rowFromBits(builder, bitsB.back()));
    }
    QVIRunMask united, common;
    ASSERT_EQ(united.unite(a, b), QV_STATUS_SUCCESS);
    ASSERT_EQ(common.intersect(a, b), QV_STATUS_SUCCESS);
    const uint32_t rows = std::max(rowsA, rowsB);
    ASSERT_EQ(united.getNumRows(), rows);
    ASSERT_EQ(common.getNumRows(), rows);
    for (uint32_t i = 0; i < rows; ++i) {
      // A row beyond the end of the shorter mask counts as clear: the union then equals the other
      // operand's row, and the intersection is empty.
      const Bits none(width, false);
      const Bits &x = i < rowsA ? bitsA[i] : none;
      const Bits &y = i < rowsB ? bitsB[i] : none;
      Bits orBits(width), andBits(width);
      for (size_t c = 0; c < width; ++c) {
        orBits[c] = x[c] || y[c];
        andBits[c] = x[c] && y[c];
      }
      EXPECT_EQ(bitsFromRow(united.getRow(i), width), orBits);
      EXPECT_EQ(bitsFromRow(common.getRow(i), width), andBits);
    }
    // Into one of its own arguments: the result must equal the one built into a fresh mask.
    ASSERT_EQ(a.intersect(a, b), QV_STATUS_SUCCESS);
    // Comparing the dumps is stricter than comparing bits, since the same columns split into
    // different runs would print differently.
    EXPECT_EQ(printed(a, nullptr), printed(common, nullptr));
  }
}

TEST(RunMask, TouchingRunsStayApartInUnion) {
  struct Case {
    QVIRun a, b;
    std::vector<std::pair<int32_t, int32_t>> expected;
  };
  // The first pair only touches between 4 and 5 and stays two runs, the second shares column 5 and
  // becomes one. In the third the first operand lies to the right, so the result must be ordered
  // by column, not by operand.
  const Case cases[] = {
      {{0, 4}, {5, 9}, {{0, 4}, {5, 9}}},
      {{0, 5}, {5, 9}, {{0, 9}}},
      {{5, 9}, {0, 2}, {{0, 2}, {5, 9}}},
  };
  for (const Case &c : cases) {
    QVIRunRow *a = makeRow({c.a});
    QVIRunRow *b = makeRow({c.b});
    QVIRunRowBuilder builder;
    builder.appendUnion(a, b);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (uint32_t i = 0; i < builder.getCount(); ++i)
      got.emplace_back(builder.getRuns()[i].start, builder.getRuns()[i].end);
    EXPECT_EQ(got, c.expected);
    freeRunRow(a);
    freeRunRow(b);
  }
}

TEST(RunMask, NormalizeMergesOverlapsButNotTouchingRuns) {
  // {0, 3} and {2, 6} share columns 2 and 3 and become {0, 6}. {7, 8} starts right after it and
  // stays apart, {8, 8} is absorbed by {7, 8}, and {20, 30} is unchanged, which leaves three runs.
  QVIRunRow *row = makeRow({{0, 3}, {2, 6}, {7, 8}, {8, 8}, {20, 30}});
  normalizeRunRow(row);
  ASSERT_EQ(row->count, 3u);
  EXPECT_EQ(runRowBegin(row)[0].end, 6);
  EXPECT_EQ(runRowBegin(row)[1].start, 7);
  EXPECT_EQ(runRowBegin(row)[1].end, 8);
  // Column 9 lies in the gap after {7, 8}, so the search gives the next run. Past the last run it
  // gives the end pointer, which must be compared before it is dereferenced.
  EXPECT_EQ(findRunEndingAtOrAfter(row, 9)->start, 20);
  EXPECT_EQ(findRunEndingAtOrAfter(row, 31), runRowEnd(row));
  freeRunRow(row);
}

TEST(RunMask, ComplementNearTheIntegerLimit) {
  // No column follows a run that ends at INT32_MAX, so stepping to end + 1 would overflow. The
  // complement must stop at the column before the run, INT32_MAX - 6.
  QVIRunRow *row = makeRow({{INT32_MAX - 5, INT32_MAX}});
  QVIRunRowBuilder builder;
  builder.appendComplement(row, INT32_MAX - 10, INT32_MAX);
  ASSERT_EQ(builder.getCount(), 1u);
  EXPECT_EQ(builder.getRuns()[0].start, INT32_MAX - 10);
  EXPECT_EQ(builder.getRuns()[0].end, INT32_MAX - 6);
  builder.clear();
  // With low above high the range is empty, so even a null row, whose complement is otherwise the
  // whole range, adds nothing.
  builder.appendComplement(nullptr, 3, 2);
  EXPECT_EQ(builder.getCount(), 0u);
  freeRunRow(row);
}

TEST(RunMask, BuilderGrowsPastItsFirstBlock) {
  QVIRunRowBuilder builder;
  // Every other column is left out, so no two runs touch or overlap and all 1000 must survive, the
  // last one at 2 * 999 = 1998.
  for (int32_t i = 0; i < 1000; ++i) builder.append(2 * i, 2 * i);
  builder.reserve(256);
  ASSERT_EQ(builder.getCount(), 1000u);
  QVIRunRow *row = builder.toRow();
  ASSERT_EQ(row->count, 1000u);
  EXPECT_EQ(runRowLast(row)->end, 1998);
  freeRunRow(row);
  builder.clear();
  EXPECT_EQ(builder.toRow(), nullptr);
}

TEST(RunMask, RowsAreaBoundsAndContains) {
  QVIRunMask mask;
  int32_t c0, r0, c1, r1;
  // Without any run the bounds come back inverted, each minimum at INT32_MAX and each maximum at
  // INT32_MIN, so callers must expect c0 > c1 for an empty mask.
  mask.getBounds(c0, r0, c1, r1);
  EXPECT_EQ(c0, INT32_MAX);
  EXPECT_EQ(r0, INT32_MAX);
  EXPECT_EQ(c1, INT32_MIN);
  EXPECT_EQ(r1, INT32_MIN);

  ASSERT_EQ(mask.reset(4), QV_STATUS_SUCCESS);
  // A row without runs reads back as null, so an empty row has a single form for callers to test.
  mask.setRow(0, allocateRunRow(0));
  EXPECT_EQ(mask.getRow(0), nullptr);
  mask.setRow(1, makeRow({{3, 5}, {9, 9}}));
  mask.setRow(2, makeRow({{-2, 1}}));
  EXPECT_DOUBLE_EQ(mask.getArea(), 3 + 1 + 4);
  // Rows 0 and 3 hold no runs and do not widen the row range. The columns combine both filled
  // rows: -2 comes from row 2 and 9 from row 1.
  mask.getBounds(c0, r0, c1, r1);
  EXPECT_EQ(c0, -2);
  EXPECT_EQ(r0, 1);
  EXPECT_EQ(c1, 9);
  EXPECT_EQ(r1, 2);

  // The row comes first, then the column. A row index outside the mask, such as -1 or 4, gives
  // false, as does an empty row.
  EXPECT_TRUE(mask.contains(1, 3));
  EXPECT_TRUE(mask.contains(1, 9));
  EXPECT_FALSE(mask.contains(1, 6));
  EXPECT_FALSE(mask.contains(0, 0));
  EXPECT_FALSE(mask.contains(-1, 3));
  EXPECT_FALSE(mask.contains(4, 3));

  QVIRunMask copy;
  ASSERT_EQ(copy.copy(mask), QV_STATUS_SUCCESS);
  EXPECT_EQ(printed(copy, nullptr), "1: (3 => 5) (9 => 9)\n2: (-2 => 1)\n");
  const uint32_t row1[] = {4, 7};
  const uint32_t row2[] = {0};
  // Labels are indexed by row and then by run, so row 1 needs two entries, and rows without runs
  // may have a null pointer.
  const uint32_t *labels[] = {nullptr, row1, row2, nullptr};
  EXPECT_EQ(printed(mask, labels), "1: (3 => 5 (4)) (9 => 9 (7))\n2: (-2 => 1 (0))\n");

  ASSERT_EQ(mask.reset(0), QV_STATUS_SUCCESS);
  EXPECT_EQ(mask.getNumRows(), 0u);
}

TEST(RunMask, IntersectionHasTheLargerRowCount) {
  QVIRunMask three, five, result;
  ASSERT_EQ(three.reset(3), QV_STATUS_SUCCESS);
  ASSERT_EQ(five.reset(5), QV_STATUS_SUCCESS);
  for (uint32_t i = 0; i < 5; ++i) {
    if (i < 3) three.setRow(i, makeRow({{0, 9}}));
    five.setRow(i, makeRow({{5, 20}}));
  }
  ASSERT_EQ(result.intersect(three, five), QV_STATUS_SUCCESS);
  ASSERT_EQ(result.getNumRows(), 5u);
  // Rows 3 and 4 exist in the result but are empty, and the dump leaves empty rows out. That is
  // why the row count is checked separately.
  EXPECT_EQ(printed(result, nullptr), "0: (5 => 9)\n1: (5 => 9)\n2: (5 => 9)\n");
  // The result mask is reused without a reset, so the operation must replace what it held before.
  ASSERT_EQ(result.unite(three, five), QV_STATUS_SUCCESS);
  EXPECT_EQ(printed(result, nullptr), "0: (0 => 20)\n1: (0 => 20)\n2: (0 => 20)\n3: (5 => 20)\n4: (5 => 20)\n");
}

namespace {

// Reference labelling: flood fill over the pixels, 4-connected.
std::vector<std::vector<int>> floodLabels(const std::vector<Bits> &image, int &count) {
  const size_t rows = image.size(), cols = rows ? image[0].size() : 0;
  // -1 stands for a pixel not yet reached, and background pixels keep it.
  std::vector<std::vector<int>> label(rows, std::vector<int>(cols, -1));
  count = 0;
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < cols; ++c) {
      if (!image[r][c] || label[r][c] >= 0) continue;
      std::vector<std::pair<size_t, size_t>> stack{{r, c}};
      // Pixels are labelled when pushed, not when popped, so none enters the stack twice.
      label[r][c] = count;
      while (!stack.empty()) {
        auto [y, x] = stack.back();
        stack.pop_back();
        const std::pair<long, long> steps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (auto [dy, dx] : steps) {
          // Signed arithmetic lets a step off the top or left edge give -1, which the bounds check
          // catches; unsigned it would wrap.
          long ny = long(y) + dy, nx = long(x) + dx;
          if (ny < 0 || nx < 0 || ny >= long(rows) || nx >= long(cols)) continue;
          if (image[ny][nx] && label[ny][nx] < 0) {
            label[ny][nx] = count;
            stack.emplace_back(ny, nx);
          }
        }
      }
      ++count;
    }
  return label;
}

void maskFromImage(QVIRunMask &mask, const std::vector<Bits> &image) {
  QVIRunRowBuilder builder;
  // A failing ASSERT_EQ returns without a value, so this function has to stay void.
  ASSERT_EQ(mask.reset(uint32_t(image.size())), QV_STATUS_SUCCESS);
  for (size_t r = 0; r < image.size(); ++r) mask.setRow(uint32_t(r), rowFromBits(builder, image[r]));
}

}  // namespace

TEST(RunMask, ComponentsMatchFloodFill) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 60; ++trial) {
    const size_t rows = std::uniform_int_distribution<size_t>(1, 25)(rng);
    const size_t cols = std::uniform_int_distribution<size_t>(1, 40)(rng);
    std::vector<Bits> image;
    for (size_t r = 0; r < rows; ++r) image.push_back(randomBits(rng, cols));
    QVIRunMask mask;
    maskFromImage(mask, image);

    int expectedCount;
    const auto reference = floodLabels(image, expectedCount);
    uint32_t **labels;
    uint32_t count;
    ASSERT_EQ(labelComponents(mask, labels, count), QV_STATUS_SUCCESS);
    ASSERT_EQ(int(count), expectedCount);
    // The flood fill numbers components by their first pixel in scan order, which is also the
    // order of their first run: the labels must agree exactly.
    std::vector<int> areas(count, 0);
    for (uint32_t r = 0; r < rows; ++r)
      for (uint32_t j = 0; j < runRowCount(mask.getRow(r)); ++j) {
        const QVIRun &run = runRowBegin(mask.getRow(r))[j];
        for (int32_t c = run.start; c <= run.end; ++c) EXPECT_EQ(int(labels[r][j]), reference[r][size_t(c)]);
        // Areas are counted in pixels from inclusive run ends, hence the + 1; the pruning check
        // below relies on them.
        areas[labels[r][j]] += run.end - run.start + 1;
      }
    freeComponentLabels(labels);

    // A component goes when its area is at most the limit, so 0 removes nothing. Removal works in
    // place, which is why each limit starts from a new copy.
    for (int maxArea : {0, 1, 3, 8, 30}) {
      QVIRunMask pruned;
      ASSERT_EQ(pruned.copy(mask), QV_STATUS_SUCCESS);
      ASSERT_EQ(removeSmallComponents(pruned, maxArea), QV_STATUS_SUCCESS);
      for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < cols; ++c) {
          // The image bit must be tested first, because a background pixel has reference label -1,
          // which is no valid index.
          const bool kept = image[r][c] && areas[size_t(reference[r][c])] > maxArea;
          EXPECT_EQ(pruned.contains(int32_t(r), int32_t(c)), kept);
        }
    }
  }
}

TEST(RunMask, SmallBlocksGoAndDiagonalContactSeparates) {
  QVIRunMask mask;
  ASSERT_EQ(mask.reset(4), QV_STATUS_SUCCESS);
  mask.setRow(0, makeRow({{0, 1}, {10, 14}}));
  mask.setRow(1, makeRow({{0, 1}}));
  mask.setRow(2, makeRow({{0, 2}}));
  // Columns 3 to 5 meet the run 0 to 2 above only at a corner, so this row is a component of its
  // own. With the block on the left and the run 10 to 14 that makes three.
  mask.setRow(3, makeRow({{3, 5}}));
  uint32_t **labels;
  uint32_t count;
  ASSERT_EQ(labelComponents(mask, labels, count), QV_STATUS_SUCCESS);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(labels[2][0], labels[0][0]);
  EXPECT_NE(labels[3][0], labels[2][0]);
  freeComponentLabels(labels);

  QVIRunMask square;
  ASSERT_EQ(square.reset(3), QV_STATUS_SUCCESS);
  // The 2 by 2 block has area 4, equal to the limit, and is removed; the run 10 to 14 has area 5
  // and stays.
  square.setRow(0, makeRow({{0, 1}, {10, 14}}));
  square.setRow(1, makeRow({{0, 1}}));
  ASSERT_EQ(removeSmallComponents(square, 4), QV_STATUS_SUCCESS);
  EXPECT_EQ(printed(square, nullptr), "0: (10 => 14)\n");
}
