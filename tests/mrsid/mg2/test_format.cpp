/*
 * Checks the reading and writing of three MG2 structures against literal bytes: the file header,
 * the subband table with its block entries, and the band block. Good input is read field by field,
 * and writers must reproduce the expected bytes exactly. Bad input is made by overwriting,
 * shortening or recombining the same literals, and the status must tell a wrong marker, an
 * unsupported version or foreign magic from a failed read. Values are big-endian, and patch
 * positions in the tests depend on the literal layouts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MG2Streams.h"
#include "mg2/format/MG2BandBlock.h"
#include "mg2/format/MG2FileHeader.h"
#include "mg2/format/MG2SubbandTableHeader.h"

using namespace Quovane;
using MG2Test::Bytes;
using MG2Test::streamOf;

namespace {

// "msid" 1.0.1, one band, one level, 5 x 3 pixels, four table offsets.
Bytes headerStart(uint8_t major = 1, uint8_t minor = 0, uint8_t revision = 1) {
  // The result is 39 bytes long: 7 of magic and version, 16 of layout and 16 for the offsets of 3
  // x 1 + 1 = 4 subbands. It ends where a metadata, crop or end marker may follow, so callers
  // append their own tail.
  Bytes b;
  b.u8({'m', 's', 'i', 'd', major, minor, revision}).u32({1, 1, 5, 3}).u32({100, 0, 200, 300});
  return b;
}

// The stream lives only for this call. A test that needs the position after reading has to open
// its own.
QVStatusCode readHeader(const Bytes &bytes, MG2FileHeader &header) {
  auto stream = streamOf(bytes);
  return header.read(*stream);
}

// One way the bytes after the offset table can continue, with the values the header must report
// for it.
struct MarkerCase {
  const char *name;
  Bytes tail;
  uint32_t metadataOffset;
  bool crop;
  MG2CropRecord expectedCrop;
  size_t consumed;  // bytes after the offsets that the header takes
};

TEST(MG2FileHeader, MarkerForms) {
  // The header always takes one marker that is neither metadata nor crop, whether it is an end
  // marker or the start of other data. So the last case consumes 6 bytes of metadata, 22 of crop
  // and 2 of end marker, 30 in all. Without a crop record the crop is the whole image at level 0,
  // here 0 to 4 by 0 to 2.
  const MarkerCase cases[] = {
      {"no marker, data follows", Bytes().u8({0xFF, 0xAC, 0, 0}), 0, false, {0, 0, 4, 2, 0}, 2},
      {"metadata then end", Bytes().u8({0xFF, 0xD0}).u32({0x1234}).u8({0xFF, 0xD3}), 0x1234, false, {0, 0, 4, 2, 0}, 8},
      {"crop directly", Bytes().u8({0xFF, 0xD2}).u32({1, 0, 2, 1, 1}).u8({0xFF, 0xAC}), 0, true, {1, 0, 2, 1, 1}, 24},
      {"metadata, crop, end",
       Bytes().u8({0xFF, 0xD0}).u32({77}).u8({0xFF, 0xD2}).u32({0, 1, 3, 2, 0}).u8({0xFF, 0xD3}),
       77,
       true,
       {0, 1, 3, 2, 0},
       30},
  };
  for (const MarkerCase &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = headerStart();
    bytes.data.insert(bytes.data.end(), c.tail.data.begin(), c.tail.data.end());
    auto stream = streamOf(bytes);
    MG2FileHeader header;
    ASSERT_EQ(QV_STATUS_SUCCESS, header.read(*stream));
    EXPECT_EQ(int64_t(39 + c.consumed), stream->tell());
    EXPECT_EQ(1u, header.getNumBands());
    EXPECT_EQ(1u, header.getNumLevels());
    EXPECT_EQ(5u, header.getWidth());
    EXPECT_EQ(3u, header.getHeight());
    EXPECT_EQ(4u, header.getNumSubbands());
    EXPECT_EQ(100u, header.getSubbandOffset(0));
    EXPECT_EQ(0u, header.getSubbandOffset(1));
    EXPECT_EQ(300u, header.getSubbandOffset(3));
    // Index 4 is past the last subband and answers 0, the same as a subband without a table.
    EXPECT_EQ(0u, header.getSubbandOffset(4));
    EXPECT_EQ(c.metadataOffset, header.getMetadataOffset());
    EXPECT_EQ(c.crop, header.hasCrop());
    const MG2CropRecord &crop = header.getCrop();
    EXPECT_EQ(c.expectedCrop.left, crop.left);
    EXPECT_EQ(c.expectedCrop.top, crop.top);
    EXPECT_EQ(c.expectedCrop.right, crop.right);
    EXPECT_EQ(c.expectedCrop.bottom, crop.bottom);
    EXPECT_EQ(c.expectedCrop.level, crop.level);
    // Crop edges are inclusive, hence the + 1. The crop's level is taken off the levels offered: a
    // crop at level 1 of this one-level image leaves 0.
    EXPECT_EQ(c.expectedCrop.right - c.expectedCrop.left + 1, header.getPresentedWidth());
    EXPECT_EQ(c.expectedCrop.bottom - c.expectedCrop.top + 1, header.getPresentedHeight());
    EXPECT_EQ(1 - c.expectedCrop.level, header.getPresentedLevels());
  }
}

// Everything up to 1.1 is accepted, including 0.9. A higher minor or major number is refused with
// its own status, different from that for wrong magic.
TEST(MG2FileHeader, VersionsAndMagic) {
  const struct {
    uint8_t major, minor, revision;
    QVStatusCode status;
  } cases[] = {
      {0, 9, 0, QV_STATUS_SUCCESS},
      {1, 0, 1, QV_STATUS_SUCCESS},
      {1, 1, 0, QV_STATUS_SUCCESS},
      {1, 2, 0, QV_STATUS_MG2_UNSUPPORTED_VERSION},
      {2, 0, 0, QV_STATUS_MG2_UNSUPPORTED_VERSION},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    MG2FileHeader header;
    EXPECT_EQ(c.status, readHeader(headerStart(c.major, c.minor, c.revision).u8({0xFF, 0xD3}), header));
    if (c.status == QV_STATUS_SUCCESS) {
      EXPECT_EQ(c.major, header.getMajor());
      EXPECT_EQ(c.minor, header.getMinor());
      EXPECT_EQ(c.revision, header.getRevision());
    }
  }
  Bytes wrong = headerStart().u8({0xFF, 0xD3});
  wrong.data[3] = 'x';
  MG2FileHeader header;
  EXPECT_EQ(QV_STATUS_MG2_NOT_MRSID, readHeader(wrong, header));
}

// The loop starts at 4, with the magic complete, and ends one byte short of the full 69. Cuts
// right after the metadata or the crop record also fail, because another marker must follow each
// of them.
TEST(MG2FileHeader, EveryTruncationIsAShortRead) {
  const Bytes full = headerStart().u8({0xFF, 0xD0}).u32({77}).u8({0xFF, 0xD2}).u32({0, 1, 3, 2, 0}).u8({0xFF, 0xD3});
  MG2FileHeader header;
  ASSERT_EQ(QV_STATUS_SUCCESS, readHeader(full, header));
  for (size_t size = 4; size < full.data.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_EQ(QV_STATUS_MG2_READ_FAILED, readHeader(full.prefix(size), header));
  }
}

TEST(MG2FileHeader, RefusesLayoutsAndCropsNoImageCanHave) {
  // Stops after the layout, without an offset table.
  const auto layout = [](uint32_t levels, uint32_t width, uint32_t height) {
    Bytes b;
    b.u8({'m', 's', 'i', 'd', 1, 0, 1}).u32({1, levels, width, height});
    return b;
  };
  // Crop values are given as left, top, right, bottom and level. The image has one level, so
  // levels 0 and 1 exist and 2 does not.
  const auto withCrop = [](std::initializer_list<uint32_t> crop) {
    return headerStart().u8({0xFF, 0xD2}).u32(crop).u8({0xFF, 0xD3});
  };
  const struct {
    const char *name;
    Bytes bytes;
  } cases[] = {
      // 3L + 1 would wrap and the offset table would be enormous; nothing past the layout is read.
      {"levels 0x55555555", layout(0x55555555u, 5, 3)},
      {"levels 32", layout(32, 1u << 30, 1u << 30)},
      {"width 0", layout(1, 0, 3)},
      {"height 0", layout(1, 5, 0)},
      {"width 2^31", layout(1, 0x80000000u, 3)},
      {"crop right before left", withCrop({3, 0, 2, 1, 0})},
      {"crop bottom before top", withCrop({0, 2, 1, 1, 0})},
      {"crop past the level's width", withCrop({0, 0, 3, 1, 1})},  // level 1 is 3 x 2
      {"crop past the level's height", withCrop({0, 0, 2, 2, 1})},
      {"crop level above the levels", withCrop({0, 0, 0, 0, 2})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MG2FileHeader header;
    EXPECT_EQ(QV_STATUS_MG2_READ_FAILED, readHeader(c.bytes, header));
  }
}

TEST(MG2FileHeader, WriterProducesTheReadBytes) {
  MG2FileHeader header;
  ASSERT_EQ(QV_STATUS_SUCCESS, header.initialize(1, 1, 5, 3));
  header.setSubbandOffset(0, 100);
  // Subband 1 is left unset and must be written as 0, as in the literal header.
  header.setSubbandOffset(2, 200);
  header.setSubbandOffset(3, 300);
  header.setSubbandOffset(4, 999);  // beyond the layout
  auto plain = streamOf(Bytes());
  ASSERT_EQ(QV_STATUS_SUCCESS, header.write(*plain));
  // Without metadata or crop the writer declares version 1.0.1, and no end marker follows the
  // offsets.
  EXPECT_EQ(headerStart(1, 0, 1).data, MG2Test::contentsOf(*plain));

  header.setMetadataOffset(77);
  // Right edge 5 is one past the last column of a five-pixel image, so the crop is refused. The
  // valid one set next is what gets written.
  EXPECT_EQ(QV_STATUS_MG2_READ_FAILED, header.setCrop({0, 0, 5, 2, 0}));
  ASSERT_EQ(QV_STATUS_SUCCESS, header.setCrop({0, 1, 3, 2, 0}));
  auto cropped = streamOf(Bytes());
  ASSERT_EQ(QV_STATUS_SUCCESS, header.write(*cropped));
  // With both records present the version becomes 1.1.0. Metadata goes before the crop, and again
  // no end marker is added.
  EXPECT_EQ(headerStart(1, 1, 0).u8({0xFF, 0xD0}).u32({77}).u8({0xFF, 0xD2}).u32({0, 1, 3, 2, 0}).data,
            MG2Test::contentsOf(*cropped));
}

// The table head is 8 bytes: marker, dither column, dither row and block count. The short case has
// only one byte of the count.
TEST(MG2SubbandTableHeader, ReadsAndRefuses) {
  MG2SubbandTableHeader table;
  auto good = streamOf(Bytes().u8({0xFF, 0xAC, 7, 9}).u32({0x01020304}));
  ASSERT_EQ(QV_STATUS_SUCCESS, table.read(*good));
  EXPECT_EQ(7, table.ditherColumn);
  EXPECT_EQ(9, table.ditherRow);
  EXPECT_EQ(0x01020304u, table.blockCount);
  auto wrongMarker = streamOf(Bytes().u8({0xFF, 0xAA, 7, 9}).u32({1}));
  EXPECT_EQ(QV_STATUS_MG2_BAD_MARKER, table.read(*wrongMarker));
  auto shortHead = streamOf(Bytes().u8({0xFF, 0xAC, 7, 9, 0}));
  EXPECT_EQ(QV_STATUS_MG2_READ_FAILED, table.read(*shortHead));
  // Entry positions are computed in 64 bits: this one lies past 4 GiB.
  EXPECT_EQ(0x10u + 8 + uint64_t(0xFFFFFFFFu) * 32, MG2SubbandTableHeader::entryPosition(0x10, 0xFFFFFFFFu, 4));
}

TEST(MG2SubbandTableHeader, WriterReservesThenFillsEntries) {
  MG2SubbandTableHeader table;
  table.ditherColumn = 3;
  table.ditherRow = 4;
  table.blockCount = 2;
  auto stream = streamOf(Bytes());
  ASSERT_EQ(QV_STATUS_SUCCESS, table.write(*stream, 3));
  // With three bands an entry is 28 bytes. Two of them are reserved as FF, to be overwritten once
  // the real offsets are known.
  Bytes expected = Bytes().u8({0xFF, 0xAC, 3, 4}).u32({2});
  expected.data.insert(expected.data.end(), 2 * 28, 0xFF);
  EXPECT_EQ(expected.data, MG2Test::contentsOf(*stream));

  MG2BlockEntry entry;
  entry.bandOffsets = {0, 500, 600};
  entry.rect = {8, 0, 15, 7};
  ASSERT_EQ(QV_STATUS_SUCCESS,
            stream->seek(int64_t(MG2SubbandTableHeader::entryPosition(0, 1, 3)), QV_SEEK_FROM_START));
  ASSERT_EQ(QV_STATUS_SUCCESS, entry.write(*stream));
  expected = Bytes().u8({0xFF, 0xAC, 3, 4}).u32({2});
  expected.data.insert(expected.data.end(), 28, 0xFF);
  expected.u32({0, 500, 600, 8, 0, 15, 7});
  EXPECT_EQ(expected.data, MG2Test::contentsOf(*stream));

  MG2BlockEntry back;
  stream->seek(36, QV_SEEK_FROM_START);
  ASSERT_EQ(QV_STATUS_SUCCESS, back.read(*stream, 3));
  EXPECT_EQ(entry.bandOffsets, back.bandOffsets);
  EXPECT_EQ(15u, back.rect.right);
  // The first band has no data, so the first offset that is not 0 counts. If all are 0, the answer
  // is 0.
  EXPECT_EQ(500u, back.firstBandOffset());
  // From 40 only 24 of the needed 28 bytes remain in the 64-byte stream.
  stream->seek(40, QV_SEEK_FROM_START);
  EXPECT_EQ(QV_STATUS_MG2_READ_FAILED, back.read(*stream, 3));
  stream->seek(36, QV_SEEK_FROM_START);
  // That many four-byte offsets would take 2^32 bytes, which wraps to 0 in 32 bits. The count must
  // be refused.
  EXPECT_EQ(QV_STATUS_MG2_READ_FAILED, back.read(*stream, 0x40000000u));
  const MG2BlockEntry empty{{0, 0}, {}};
  EXPECT_EQ(0u, empty.firstBandOffset());
}

// A band block for a 10 x 7 block: two codes of length 2 and one of length 3, quantisation factor
// 1.5 (0x3FC00000), code blocks of 4 x 4, so 3 across and 2 down.
Bytes bandBlock() {
  // Sixteen counts follow the marker, one per code length from 1 to 16, then as many symbols as
  // the counts add up to, here 3. That puts the quantisation factor at 21, the code-block width at
  // 25, the height at 29 and six offsets at 33, for 57 bytes in all.
  Bytes b;
  b.u8({0xFF, 0xAA, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  b.u8({0, 180, 181}).u32({0x3FC00000, 4, 4}).u32({1000, 1010, 1020, 1030, 1040, 1050});
  return b;
}

TEST(MG2BandBlock, ReadsTheLiteralBlock) {
  MG2BandBlock block;
  const Bytes bytes = bandBlock();
  auto stream = streamOf(bytes);
  ASSERT_EQ(QV_STATUS_SUCCESS, block.read(*stream, 10, 7, bytes.data.size()));
  EXPECT_EQ(3u, block.symbolCount);
  // Index 1 holds the count for length 2, since the counts start at length 1.
  EXPECT_EQ(2, block.codeCounts[1]);
  EXPECT_EQ(1, block.codeCounts[2]);
  EXPECT_EQ(181, block.symbols[2]);
  EXPECT_EQ(1.5f, block.quantFactor);
  // Partial code blocks at the edges count as whole ones: 10 / 4 gives 3 and 7 / 4 gives 2, so 6
  // offsets are read.
  EXPECT_EQ(3u, block.codeBlocksAcross(10));
  EXPECT_EQ(2u, block.codeBlocksDown(7));
  EXPECT_EQ((std::vector<uint32_t>{1000, 1010, 1020, 1030, 1040, 1050}), block.codeBlockOffsets);

  auto copy = streamOf(Bytes());
  ASSERT_EQ(QV_STATUS_SUCCESS, block.write(*copy));
  EXPECT_EQ(bytes.data, MG2Test::contentsOf(*copy));
}

TEST(MG2BandBlock, RefusesWhatCannotBeDecoded) {
  // Overwrites bytes in place without changing the length, so the positions of all later fields
  // stay valid.
  const auto modified = [](size_t at, std::initializer_list<uint8_t> values) {
    Bytes b = bandBlock();
    std::copy(values.begin(), values.end(), b.data.begin() + at);
    return b;
  };
  const size_t full = bandBlock().data.size();
  // The extent and the stream are limited separately. With full - 1 the stream is complete but the
  // block may not use all of it, while the truncated cases allow the full extent and run out of
  // bytes. In the second case the counts add up to 255 + 255 + 1 = 511, more than the 256 values a
  // one-byte symbol can have.
  const struct {
    const char *name;
    Bytes bytes;
    uint32_t width, height;
    uint64_t available;
    QVStatusCode status;
  } cases[] = {
      {"wrong marker", modified(1, {0xAC}), 10, 7, full, QV_STATUS_MG2_BAD_MARKER},
      {"counts past 256", modified(2, {255, 255}), 10, 7, full, QV_STATUS_MG2_READ_FAILED},
      {"code-block width 0", modified(25, {0, 0, 0, 0}), 10, 7, full, QV_STATUS_MG2_READ_FAILED},
      {"code-block height 0", modified(29, {0, 0, 0, 0}), 10, 7, full, QV_STATUS_MG2_READ_FAILED},
      {"offsets beyond the extent", bandBlock(), 10, 7, full - 1, QV_STATUS_MG2_READ_FAILED},
      // 2^31 x 2^31 code blocks of 1 x 1 would ask for 2^64 bytes of offsets.
      {"huge block", modified(25, {0, 0, 0, 1, 0, 0, 0, 1}), 0x7FFFFFFF, 0x7FFFFFFF, full, QV_STATUS_MG2_READ_FAILED},
      {"truncated offsets", bandBlock().prefix(full - 2), 10, 7, full, QV_STATUS_MG2_READ_FAILED},
      {"truncated symbols", bandBlock().prefix(19), 10, 7, full, QV_STATUS_MG2_READ_FAILED},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MG2BandBlock block;
    auto stream = streamOf(c.bytes);
    EXPECT_EQ(c.status, block.read(*stream, c.width, c.height, c.available));
  }
}

}  // namespace
