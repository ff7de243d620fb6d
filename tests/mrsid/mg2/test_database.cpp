/*
 * Builds small MG2 images byte by byte in memory and checks what the database layer makes of them.
 * Most tests start from one literal image, wrap it in a stream and a database, initialize it, and
 * then look at the block grid, the blocks or the regions at other levels. Initialization reads the
 * header and the subband table. Blocks are read later, so tests that fetch them first reopen the
 * stream. Malformed variants overwrite or cut off bytes of the good image, which ties their
 * offsets to its exact layout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MG2Streams.h"
#include "mg2/format/MG2Band.h"
#include "mg2/format/MG2BlockIterator.h"
#include "mg2/format/MG2FileDBInfo.h"

using namespace Quovane;
using MG2Test::Bytes;
using MG2Test::streamOf;

namespace {

// A one-band image of 16 x 8 pixels without wavelet levels: its one subband is cut into a 2 x 2 grid
// of 8 x 4 blocks. Block 1 (top right) has no data. Each band block has one code of length 1
// (symbol 0), code blocks of 4 x 4 (two per block), each code block "FF A3" and one byte.
//   0 header (27 bytes) and FF D3; 29 the table (8 + 4 x 20 bytes); 117, 162, 207 the band blocks of
//   blocks 0, 2 and 3 (45 bytes each: 39 of head, 2 x 3 of code blocks); 252 the trailer FF D9.
constexpr size_t kTable = 29;
constexpr size_t kEntries = kTable + 8;
// One entry is five 32-bit values: the offset of the single band block, then left, top, right and
// bottom. Tests that patch an entry rely on this order, so left is at +4 and right at +12. A
// second band would add four bytes to each entry.
constexpr size_t kEntrySize = 20;
constexpr uint32_t kBandBlocks[3] = {117, 162, 207};

// The code-block offsets are absolute stream positions, so the block must be told where it will
// stand. For at = 117 they are 156 and 159. They sit at bytes 31 and 35 of the block, which the
// malformed-block cases overwrite.
Bytes bandBlock(uint32_t at, uint8_t data) {
  Bytes b;
  b.u8({0xFF, 0xAA, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  b.u32({0x3F800000, 4, 4, at + 39, at + 42});
  b.u8({0xFF, 0xA3, data, 0xFF, 0xA3, uint8_t(data + 1)});
  return b;
}

// The offsets written here hold only for a two-byte tail. A longer tail pushes the table and all
// band blocks back, and the caller must then patch each stored offset, as the crop test does.
Bytes image(std::initializer_list<uint8_t> tail = {0xFF, 0xD3}) {
  Bytes b;
  // After the seven bytes of magic and version come bands at 7, levels at 11, width at 15, height
  // at 19 and the table offset at 23. Other tests patch these positions directly.
  b.u8({'m', 's', 'i', 'd', 1, 0, 1}).u32({1, 0, 16, 8, uint32_t(kTable)}).u8(tail);
  b.u8({0xFF, 0xAC, 5, 6}).u32({4});
  b.u32({kBandBlocks[0], 0, 0, 7, 3});
  // Offset 0 marks a band without data. The block still has a rectangle and still fills its cell
  // in the grid.
  b.u32({0, 8, 0, 15, 3});
  b.u32({kBandBlocks[1], 0, 4, 7, 7});
  b.u32({kBandBlocks[2], 8, 4, 15, 7});
  for (int i = 0; i < 3; ++i) {
    // The data bytes tell the code blocks apart: 0x10 and 0x11 for block 0, 0x20 and 0x21 for
    // block 2, 0x30 and 0x31 for block 3.
    const Bytes block = bandBlock(kBandBlocks[i], uint8_t(0x10 * (i + 1)));
    b.data.insert(b.data.end(), block.data.begin(), block.data.end());
  }
  b.u8({0xFF, 0xD9});
  return b;
}

// Keeps a stream and the database reading from it together. The stream is declared first because
// members are constructed in order of declaration and destroyed in reverse, so it exists before
// the database and outlives it. The two flags reach the database constructor in the opposite
// order.
struct Database {
  explicit Database(const Bytes &bytes, bool cache = false, bool keepOpen = false)
      : stream(streamOf(bytes)), db(*stream, true, keepOpen, cache) {}
  std::unique_ptr<QVIODynamicMemStream> stream;
  MG2FileDBInfo db;
};

TEST(MG2FileDBInfo, BuildsTheBlockGrid) {
  Database d(image());
  ASSERT_EQ(QV_STATUS_SUCCESS, d.db.initialize());
  // Without keepOpen the stream is closed again after initialization, which is why the tests that
  // read blocks call openStream first.
  EXPECT_FALSE(d.stream->isOpen());
  ASSERT_EQ(1u, d.db.getNumSubbands());
  MG2SubbandInfo *subband = d.db.getSubbandInfo(0);
  ASSERT_NE(nullptr, subband);
  EXPECT_EQ(5, subband->getDitherColumn());
  EXPECT_EQ(6, subband->getDitherRow());
  EXPECT_EQ(2u, subband->getNumRows());
  EXPECT_EQ(2u, subband->getNumColumns());
  EXPECT_EQ(15, subband->getBoundingBox().right);
  uint32_t index = 0, row = 0, column = 0;
  // Row comes before column: row 1, column 0 is the lower left cell, held by block 2.
  ASSERT_TRUE(subband->getBlockAt(1, 0, index));
  EXPECT_EQ(2u, index);
  EXPECT_FALSE(subband->getBlockAt(2, 0, index));
  subband->getBlockCell(3, row, column);
  EXPECT_EQ(1u, row);
  EXPECT_EQ(1u, column);
  const MG2Rect cell = subband->getCellRect(1, 1);
  EXPECT_EQ(8, cell.left);
  EXPECT_EQ(4, cell.top);
  EXPECT_EQ(15, cell.right);
  EXPECT_EQ(7, cell.bottom);

  // Rectangles include their right and bottom edges. The results are first and last row and
  // column, also inclusive. A rectangle that sticks out is clipped to the grid, while one that
  // misses it altogether finds nothing.
  const struct {
    const char *name;
    MG2Rect rect;
    bool found;
    uint32_t rows[2], columns[2];
  } cases[] = {
      {"whole", {0, 0, 15, 7}, true, {0, 1}, {0, 1}},
      {"on a boundary", {8, 4, 8, 4}, true, {1, 1}, {1, 1}},
      {"before the first boundary", {-5, -3, 2, 1}, true, {0, 0}, {0, 0}},
      {"past the last", {12, 6, 40, 30}, true, {1, 1}, {1, 1}},
      {"entirely right of the grid", {16, 0, 20, 3}, false, {}, {}},
      {"entirely above", {0, -4, 3, -1}, false, {}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t rows[2] = {}, columns[2] = {};
    ASSERT_EQ(c.found, subband->findCells(c.rect, rows, columns));
    // When nothing is found there are no ranges to compare.
    if (!c.found) continue;
    EXPECT_EQ(c.rows[0], rows[0]);
    EXPECT_EQ(c.rows[1], rows[1]);
    EXPECT_EQ(c.columns[0], columns[0]);
    EXPECT_EQ(c.columns[1], columns[1]);
  }
}

TEST(MG2FileDBInfo, ReadsBlocksBandsAndCodeBlocks) {
  for (bool cache : {false, true}) {
    SCOPED_TRACE(cache ? "cached" : "uncached");
    Database d(image(), cache);
    ASSERT_EQ(QV_STATUS_SUCCESS, d.db.initialize());
    ASSERT_EQ(QV_STATUS_SUCCESS, d.db.openStream());
    MG2SubbandInfo &subband = *d.db.getSubbandInfo(0);

    MG2Block *block = nullptr;
    bool owned = false;
    // A block without data reads successfully. Its band is a null pointer, not an error.
    ASSERT_EQ(QV_STATUS_SUCCESS, subband.readBlock(1, block, owned));
    EXPECT_EQ(nullptr, block->getBand(0));
    if (owned) delete block;

    // Block 0's band runs to the next entry with data, block 2's band block.
    ASSERT_EQ(QV_STATUS_SUCCESS, subband.readBlock(0, block, owned));
    // A cached block stays with the subband and must not be deleted by the caller. An uncached one
    // belongs to the caller, so each read here is paired with a conditional delete.
    EXPECT_EQ(!cache, owned);
    MG2Band *band = block->getBand(0);
    ASSERT_NE(nullptr, band);
    EXPECT_EQ(2u, band->getCodeBlockCount());
    EXPECT_EQ(1.0f, band->getQuantFactor(0));
    EXPECT_EQ(1, band->getCodeCounts()[0]);
    EXPECT_EQ(3u, band->getCodeBlockLength(1));
    const uint8_t *data = nullptr;
    // Asks for five bytes although the code block has three. The two extra bytes are whatever
    // follows in the stream, here the FF AA that opens block 2's band block at 162.
    ASSERT_EQ(QV_STATUS_SUCCESS, band->readCodeBlock(1, 5, data));
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xA3, 0x11, 0xFF, 0xAA}), std::vector<uint8_t>(data, data + 5));
    if (owned) delete block;

    // The last code block of the subband ends two bytes before the end of the stream.
    ASSERT_EQ(QV_STATUS_SUCCESS, subband.readBlock(3, block, owned));
    ASSERT_EQ(QV_STATUS_SUCCESS, block->getBand(0)->readCodeBlock(1, 5, data));
    EXPECT_EQ(3u, block->getBand(0)->getCodeBlockLength(1));
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xA3, 0x31, 0xFF, 0xD9}), std::vector<uint8_t>(data, data + 5));
    MG2Block *again = nullptr;
    bool againOwned = false;
    // The first block must still be alive during this second read. Had it been deleted, its
    // address could be reused and the pointers could match even without a cache.
    ASSERT_EQ(QV_STATUS_SUCCESS, subband.readBlock(3, again, againOwned));
    EXPECT_EQ(cache, again == block);
    if (owned) delete block;
    if (againOwned) delete again;
  }
}

TEST(MG2FileDBInfo, KeepsTheStreamOpenOnlyWhenAsked) {
  Database d(image(), false, true);
  ASSERT_EQ(QV_STATUS_SUCCESS, d.db.initialize());
  EXPECT_TRUE(d.stream->isOpen());
  // With keepOpen, closing reports success but leaves the stream open.
  EXPECT_EQ(QV_STATUS_SUCCESS, d.db.closeStream());
  EXPECT_TRUE(d.stream->isOpen());
  // Starts at 1 so that the expected 0, for a header without a metadata record, shows that the
  // call wrote its result.
  uint32_t offset = 1;
  d.stream->seek(0, QV_SEEK_FROM_START);
  ASSERT_EQ(QV_STATUS_SUCCESS, MG2FileDBInfo::readMetadataOffset(*d.stream, offset));
  EXPECT_EQ(0u, offset);
}

// Blocks come out row by row. Block 1 is visited although it has no data, and a rectangle outside
// the grid starts successfully with no current block.
TEST(MG2BlockIterator, VisitsTheBlocksARectangleMeets) {
  Database d(image());
  ASSERT_EQ(QV_STATUS_SUCCESS, d.db.initialize());
  ASSERT_EQ(QV_STATUS_SUCCESS, d.db.openStream());
  const struct {
    const char *name;
    MG2Rect rect;
    std::vector<uint32_t> blocks;
  } cases[] = {
      {"whole", {0, 0, 15, 7}, {0, 1, 2, 3}},
      {"lower row", {3, 5, 12, 6}, {2, 3}},
      {"right column", {9, 0, 9, 7}, {1, 3}},
      {"outside", {16, 8, 30, 30}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MG2BlockIterator iterator;
    std::vector<uint32_t> seen;
    ASSERT_EQ(QV_STATUS_SUCCESS, iterator.start(*d.db.getSubbandInfo(0), c.rect));
    while (iterator.getBlock() != nullptr) {
      seen.push_back(iterator.getBlock()->getIndex());
      ASSERT_EQ(QV_STATUS_SUCCESS, iterator.next());
    }
    EXPECT_EQ(c.blocks, seen);
  }
}

TEST(MG2DBInfo, RegionsSizesAndScenes) {
  Database whole(image());
  ASSERT_EQ(QV_STATUS_SUCCESS, whole.db.initialize());
  // Crop 2..12 x 1..6 at level 0.
  Bytes cropped = image({0xFF, 0xD2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 12, 0, 0, 0, 6, 0, 0, 0, 0});
  // The table moved by the 20 bytes of the crop record: patch the header's table offset and entries.
  cropped = cropped.withUint32(23, uint32_t(kTable + 20));
  // Entries now begin 20 bytes later. Each big-endian band offset is read back and raised by 20,
  // but a 0 stays 0, since it means no data and not a position.
  for (int j = 0; j < 4; ++j) {
    const size_t at = kEntries + 20 + j * kEntrySize;
    const uint32_t old = uint32_t(cropped.data[at]) << 24 | cropped.data[at + 1] << 16 | cropped.data[at + 2] << 8 |
                         cropped.data[at + 3];
    if (old != 0) cropped = cropped.withUint32(at, old + 20);
  }
  // The band blocks moved too, so both absolute code-block offsets inside each of them are
  // rewritten.
  for (int i = 0; i < 3; ++i) {
    const size_t at = kBandBlocks[i] + 20 + 31;
    cropped = cropped.withUint32(at, kBandBlocks[i] + 20 + 39).withUint32(at + 4, kBandBlocks[i] + 20 + 42);
  }
  Database crop(cropped);
  ASSERT_EQ(QV_STATUS_SUCCESS, crop.db.initialize());
  ASSERT_TRUE(crop.db.hasCrop());

  // The origin is rounded down and the size up, separately. For the crop at level 1, left 2 and
  // top 1 become 1 and 0, and the size 11 x 6 becomes 6 x 3, so bottom is 0 + 3 - 1 = 2, not 6 / 2
  // = 3. Negative levels enlarge: at -1 the crop is 22 x 12 from 4, 2.
  const struct {
    const char *name;
    MG2DBInfo &db;
    int32_t level;
    QVStatusCode status;
    MG2Rect region;
  } cases[] = {
      {"whole, level 0", whole.db, 0, QV_STATUS_SUCCESS, {0, 0, 15, 7}},
      {"whole, level 1", whole.db, 1, QV_STATUS_SUCCESS, {0, 0, 7, 3}},
      {"whole, level 3", whole.db, 3, QV_STATUS_SUCCESS, {0, 0, 1, 0}},
      {"whole, enlarged", whole.db, -1, QV_STATUS_SUCCESS, {0, 0, 31, 15}},
      {"crop, level 0", crop.db, 0, QV_STATUS_SUCCESS, {2, 1, 12, 6}},
      {"crop, level 1", crop.db, 1, QV_STATUS_SUCCESS, {1, 0, 6, 2}},
      {"crop, level 2", crop.db, 2, QV_STATUS_SUCCESS, {0, 0, 2, 1}},
      {"crop, enlarged", crop.db, -1, QV_STATUS_SUCCESS, {4, 2, 25, 13}},
      {"beyond any level", whole.db, 40, QV_STATUS_MG2_REGION_OUTSIDE, {}},
      {"beyond any magnification", whole.db, -40, QV_STATUS_MG2_REGION_OUTSIDE, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MG2Rect region;
    ASSERT_EQ(c.status, c.db.getRegionAtLevel(c.level, region));
    if (c.status != QV_STATUS_SUCCESS) continue;
    EXPECT_EQ(c.region.left, region.left);
    EXPECT_EQ(c.region.top, region.top);
    EXPECT_EQ(c.region.right, region.right);
    EXPECT_EQ(c.region.bottom, region.bottom);
    uint32_t width = 0, height = 0;
    ASSERT_EQ(QV_STATUS_SUCCESS, c.db.getSizeAtLevel(c.level, width, height));
    EXPECT_EQ(uint32_t(c.region.width()), width);
    EXPECT_EQ(uint32_t(c.region.height()), height);
  }

  MG2Rect stored;
  int32_t storedLevel = -1;
  // Scenes count from the corner of the crop. At level 1 the crop starts at 1, 0 and is 6 x 3, so
  // scene columns 0 to 5 become stored columns 1 to 6.
  ASSERT_EQ(QV_STATUS_SUCCESS, crop.db.mapScene({0, 0, 5, 2}, 1, stored, storedLevel));
  EXPECT_EQ(1, stored.left);
  EXPECT_EQ(6, stored.right);
  EXPECT_EQ(2, stored.bottom);
  EXPECT_EQ(1, storedLevel);
  // Column 6 is one past the crop's width at this level. Scenes that stick out are refused, not
  // clipped.
  EXPECT_EQ(QV_STATUS_MG2_REGION_OUTSIDE, crop.db.mapScene({0, 0, 6, 2}, 1, stored, storedLevel));
  EXPECT_EQ(QV_STATUS_MG2_REGION_OUTSIDE, crop.db.mapScene({-1, 0, 3, 2}, 1, stored, storedLevel));
}

TEST(MG2DBInfo, SubbandSizes) {
  Bytes b;
  // Three bands, two levels, 5 x 3 pixels, and 3 x 2 + 1 = 7 table offsets, all 0.
  b.u8({'m', 's', 'i', 'd', 1, 0, 1}).u32({3, 2, 5, 3, 0, 0, 0, 0, 0, 0, 0}).u8({0xFF, 0xD9});
  Database d(b);
  ASSERT_EQ(QV_STATUS_SUCCESS, d.db.initialize());
  // Each level splits a size into a rounded-up and a rounded-down half: 5 x 3 gives 3 + 2 columns
  // and 2 + 1 rows, then 3 x 2 gives 2 + 1 and 1 + 1. Subbands 0 to 3 come from the second split,
  // 4 to 6 from the first.
  const uint32_t expected[7][2] = {{2, 1}, {1, 1}, {2, 1}, {1, 1}, {2, 2}, {3, 1}, {2, 1}};
  for (uint32_t s = 0; s < 7; ++s) {
    SCOPED_TRACE(s);
    uint32_t width = 0, height = 0;
    d.db.getSubbandSize(s, width, height);
    EXPECT_EQ(expected[s][0], width);
    EXPECT_EQ(expected[s][1], height);
    // Sizes follow from the header alone, so they are known even where a table offset of 0 leaves
    // no subband to return.
    EXPECT_EQ(nullptr, d.db.getSubbandInfo(s));
  }
}

// Each case changes one property of the good image, and initialization itself must fail. Block 3
// is the usual target: with left 4 it covers 4 to 15 and so both columns, and with columns 0 to 7
// it lands in block 2's cell.
TEST(MG2FileDBInfo, RefusesMalformedTables) {
  const Bytes good = image();
  const size_t entry3 = kEntries + 3 * kEntrySize;
  const struct {
    const char *name;
    Bytes bytes;
    QVStatusCode status;
  } cases[] = {
      {"no bands", good.withUint32(7, 0), QV_STATUS_MG2_READ_FAILED},
      {"five bands", good.withUint32(7, 5), QV_STATUS_MG2_READ_FAILED},
      {"table marker", good.withByte(kTable + 1, 0xAA), QV_STATUS_MG2_BAD_MARKER},
      {"table offset past the end", good.withUint32(23, 4000), QV_STATUS_MG2_READ_FAILED},
      {"block count beyond the subband", good.withUint32(kTable + 4, 0xFFFFFFFF), QV_STATUS_MG2_READ_FAILED},
      {"block outside the subband", good.withUint32(entry3 + 12, 16), QV_STATUS_MG2_READ_FAILED},
      {"block right before left", good.withUint32(entry3 + 12, 6), QV_STATUS_MG2_READ_FAILED},
      {"block spanning two cells", good.withUint32(entry3 + 4, 4), QV_STATUS_MG2_READ_FAILED},
      {"two blocks in one cell", good.withUint32(entry3 + 4, 0).withUint32(entry3 + 12, 7), QV_STATUS_MG2_READ_FAILED},
      {"rectangle beyond 2^31", good.withUint32(entry3 + 12, 0x80000000u), QV_STATUS_MG2_READ_FAILED},
      {"truncated table", good.prefix(kEntries + 30), QV_STATUS_MG2_READ_FAILED},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Database d(c.bytes);
    EXPECT_EQ(c.status, d.db.initialize());
  }
}

// These faults lie in the blocks, so initialization still succeeds and the error appears when the
// block is read.
TEST(MG2FileDBInfo, RefusesMalformedBlocks) {
  const Bytes good = image();
  const size_t entry2 = kEntries + 2 * kEntrySize;
  const struct {
    const char *name;
    Bytes bytes;
    uint32_t block;
    QVStatusCode status;
  } cases[] = {
      {"band-block marker", good.withByte(kBandBlocks[1] + 1, 0xAC), 2, QV_STATUS_MG2_BAD_MARKER},
      {"band block inside the table", good.withUint32(entry2, kEntries), 2, QV_STATUS_MG2_READ_FAILED},
      {"code blocks out of order", good.withUint32(kBandBlocks[1] + 31, kBandBlocks[1] + 43), 2,
       QV_STATUS_MG2_READ_FAILED},
      {"code blocks sharing an offset", good.withUint32(kBandBlocks[1] + 35, kBandBlocks[1] + 39), 2,
       QV_STATUS_MG2_READ_FAILED},
      {"code block inside the head", good.withUint32(kBandBlocks[1] + 31, kBandBlocks[1] + 20), 2,
       QV_STATUS_MG2_READ_FAILED},
      {"code block past the band", good.withUint32(kBandBlocks[0] + 35, kBandBlocks[1] + 1), 0,
       QV_STATUS_MG2_READ_FAILED},
      // Without its trailer the subband ends two bytes earlier, inside the last code block.
      {"no trailer", good.prefix(good.data.size() - 2), 3, QV_STATUS_MG2_READ_FAILED},
      {"no such block", good, 4, QV_STATUS_MG2_READ_FAILED},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Database d(c.bytes);
    ASSERT_EQ(QV_STATUS_SUCCESS, d.db.initialize());
    ASSERT_EQ(QV_STATUS_SUCCESS, d.db.openStream());
    MG2Block *block = nullptr;
    bool owned = false;
    EXPECT_EQ(c.status, d.db.getSubbandInfo(0)->readBlock(c.block, block, owned));
    // A failed read leaves the caller's pointer null, so there is nothing to delete.
    EXPECT_EQ(nullptr, block);
    MG2BlockIterator iterator;
    // Starting an iterator already reads its first block, so the same status must come back from
    // there. Block 4 does not exist and has no rectangle to start from.
    if (c.block < 4) {
      MG2SubbandInfo &subband = *d.db.getSubbandInfo(0);
      EXPECT_EQ(c.status, iterator.start(subband, subband.getBlockRect(c.block)));
    }
  }
}

}  // namespace
