// The Header packet: flag word, image information, crop region, level table, subblock geometry,
// rectangle mapping and the sample-type and colour-space tables.
#include <gtest/gtest.h>

#include <memory>

#include "AllocationCap.h"
#include "MG3TestWriter.h"
#include "ScriptedStream.h"
#include "mg3/container/MG3FirstHeaderScan.h"
#include "mg3/container/MG3HeaderPacket.h"
#include "mg3/container/MG3SampleType.h"

using namespace Quovane;
using mg3test::Bytes;
using mg3test::ImageHeader;
using mg3test::ScriptedStream;

namespace {

// The packet is kept after a failed read as well, because some tests look at what a refused packet
// still holds.
struct ReadResult {
  QVStatusCode status;
  std::unique_ptr<MG3HeaderPacket> packet;
  // Where the stream stood after the read, which shows how far parsing got before it succeeded or
  // gave up.
  int64_t position;
};

// The length is passed separately from the payload so that a test can make the two disagree; -1
// leaves the end of the stream as the only limit. The argument c becomes the image index, and its
// default of 2 keeps it distinct from a zero that was never set.
ReadResult readHeader(const Bytes &payload, int64_t length, uint8_t major = 0, uint8_t minor = 0, int32_t c = 2) {
  ScriptedStream s(payload);
  ReadResult r;
  r.packet.reset(MG3HeaderPacket::create(MG3PacketType(1, 0, 0, c, major, minor)));
  r.status = r.packet->read(s, length);
  r.position = s.tell();
  return r;
}

// Gives the payload's true size as the length, so a refusal comes from the header's contents and
// not from a mismatch in size.
ReadResult readHeader(const ImageHeader &h) {
  const Bytes payload = mg3test::headerPayload(h);
  return readHeader(payload, static_cast<int64_t>(payload.size()));
}

// With two levels, 100 x 75 halves to 50 x 38 and then 25 x 19. The odd height makes the low and
// high parts differ, which the geometry tests below depend on.
ImageHeader example100x75() {
  ImageHeader h;
  h.width = 100;
  h.height = 75;
  h.levels = 2;
  h.subblockSize = 32;
  return h;
}

}  // namespace

// Most fields get a value different from their neighbours, so two fields read in the wrong order
// or at the wrong width show up.
TEST(MG3HeaderPacket, ReadsEveryFieldOfTheInformation) {
  ImageHeader h;
  h.flags = 6;
  h.width = 640;
  h.height = 480;
  h.levels = 3;
  h.bands = 3;
  h.subblockSize = 64;
  h.precision = 15;
  h.minimum = -32768;
  h.maximum = 32767;
  h.colorSpace = 10;
  h.reserved1 = 7;
  h.transform = 10;
  h.reserved2 = 1;
  h.reserved3 = 2;
  h.reserved4 = 5;
  ReadResult r = readHeader(h);
  ASSERT_EQ(r.status, QV_STATUS_SUCCESS);
  // 8 bytes of flags and 32 bytes of fields; a header without a crop region ends here.
  EXPECT_EQ(r.position, 40);
  const MG3ImageInfo &i = *r.packet->getImageInfo();
  EXPECT_EQ(i.getImageIndex(), 2u);
  EXPECT_EQ(i.getWidth(), 640u);
  EXPECT_EQ(i.getHeight(), 480u);
  EXPECT_EQ(i.getLevels(), 3);
  EXPECT_EQ(i.getBands(), 3);
  EXPECT_EQ(i.getPlanesPerBand(), 32);
  EXPECT_EQ(i.getSubblockSize(), 64);
  EXPECT_EQ(i.getPrecision(), 15);
  // The type is derived and not stored: a precision of 15 means signed samples in 16 bits, which
  // is code 8, and hence the 2 bytes per sample checked next.
  EXPECT_EQ(i.getSampleType(), 8);
  EXPECT_EQ(i.bytesPerSample(), 2u);
  EXPECT_EQ(i.getMinimum(), -32768);
  EXPECT_EQ(i.getMaximum(), 32767);
  EXPECT_EQ(i.getColorSpace(), 10);
  EXPECT_EQ(i.getReserved1(), 7);
  EXPECT_EQ(i.getTransform(), 10);
  EXPECT_EQ(i.getReserved2(), 1u);
  EXPECT_EQ(i.getReserved3(), 2);
  EXPECT_EQ(i.getReserved4(), 5);
  // One final low band and four entries for each of the three levels: 1 + 4 * 3.
  EXPECT_EQ(i.getSubbandCount(), 13);
  EXPECT_TRUE(i.hasPlaneValues());
  EXPECT_FALSE(i.isCropSet());
  // Without a crop region the region is the whole image. The corners are inclusive, so a width of
  // 640 ends at 639.
  EXPECT_EQ(i.getCropRegion(), MG3Rect(0, 0, 639, 479));
  EXPECT_EQ(i.getPlanesetOrder(), 0);
  EXPECT_EQ(i.getPlanesetLayout(), 5);
  EXPECT_EQ(r.packet->getFlags(), 6u);
  EXPECT_FALSE(r.packet->isWidening());
}

// The position tells two kinds of refusal apart. At 8 the flag word alone was read; at 40 the
// fields were read as well and the refusal came after them, as for bit 17.
TEST(MG3HeaderPacket, FlagBitsAreRefusedOrAcceptedAsTheFormatSays) {
  struct Case {
    unsigned bit;
    QVStatusCode status;
    int64_t position;  // where the stream stands afterwards
  } cases[] = {
      {0, QV_STATUS_MG3_UNSUPPORTED_FORMAT, 8},
      {6, QV_STATUS_MG3_UNSUPPORTED_FORMAT, 8},
      {8, QV_STATUS_MG3_UNSUPPORTED_FORMAT, 8},
      {14, QV_STATUS_MG3_UNSUPPORTED_FORMAT, 8},
      {18, QV_STATUS_MG3_UNSUPPORTED_FORMAT, 8},
      {63, QV_STATUS_MG3_UNSUPPORTED_FORMAT, 8},
      {17, QV_STATUS_MG3_UNSUPPORTED_FORMAT, 40},
      {1, QV_STATUS_SUCCESS, 40},
      {2, QV_STATUS_SUCCESS, 40},
      {3, QV_STATUS_SUCCESS, 40},
      {4, QV_STATUS_SUCCESS, 40},
      {5, QV_STATUS_SUCCESS, 40},
      {7, QV_STATUS_SUCCESS, 40},
      {16, QV_STATUS_SUCCESS, 40},
  };
  for (const Case &c : cases) {
    ImageHeader h;
    // Widened before shifting, because shifting a 32-bit 1 by 63 is undefined.
    h.flags = uint64_t(1) << c.bit;
    ReadResult r = readHeader(h);
    EXPECT_EQ(r.status, c.status) << c.bit;
    EXPECT_EQ(r.position, c.position) << c.bit;
    // The fields are read before bit 17 causes the refusal, so the image information exists
    // although the status is an error.
    if (c.bit == 17) {
      EXPECT_NE(r.packet->getImageInfo(), nullptr);
    }
  }
  ImageHeader bit16;
  bit16.flags = 0x10000;
  EXPECT_TRUE(readHeader(bit16).packet->getBit16());
}

// A header must be refused for a wrong version, for a reserved4 outside 1 to 5, and for being cut
// at any byte, whether by the stream or by the stated length.
TEST(MG3HeaderPacket, RefusesBadVersionsReservedValuesAndShortPayloads) {
  EXPECT_EQ(readHeader(mg3test::headerPayload({}), 40, 0, 1).status, QV_STATUS_MG3_READ_FAILED);
  EXPECT_EQ(readHeader(mg3test::headerPayload({}), 40, 1, 0).status, QV_STATUS_MG3_READ_FAILED);
  for (uint8_t r4 : {0, 1, 5, 6}) {
    ImageHeader h;
    h.reserved4 = r4;
    EXPECT_EQ(readHeader(h).status, r4 >= 1 && r4 <= 5 ? QV_STATUS_SUCCESS : QV_STATUS_MG3_READ_FAILED) << int(r4);
  }
  ImageHeader cropped;
  cropped.crop = ImageHeader::Crop{0, 0, 3, 3, 0};
  const Bytes whole = mg3test::headerPayload(cropped);
  ASSERT_EQ(whole.size(), 57u);
  // The whole payload is 57 bytes: 8 of flags, 32 of fields and 17 for the crop region. A cut at
  // 40 would be a complete header without a crop, yet it must fail, because the flag word still
  // announces the region.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    const Bytes part(whole.begin(), whole.begin() + cut);
    // Cut by the end of the stream, and by a payload length that is too short with bytes following.
    EXPECT_EQ(readHeader(part, -1).status, QV_STATUS_MG3_READ_FAILED) << cut;
    // Here the missing bytes do follow in the stream, so this fails only if the reader keeps to
    // the stated length.
    EXPECT_EQ(readHeader(whole, static_cast<int64_t>(cut)).status, QV_STATUS_MG3_READ_FAILED) << cut;
  }
  // A payload too short for the flag word takes none of the bytes after it, even where they would read as
  // flags that are refused.
  for (const int64_t length : {0, 7}) {
    // Read as flags, these bytes would give the unsupported-format status. The expected read
    // failure shows that the length is checked before the flag word is used.
    const Bytes rejected(8, 0xFF);
    const ReadResult r = readHeader(rejected, length);
    EXPECT_EQ(r.status, QV_STATUS_MG3_READ_FAILED) << length;
    // Nothing was consumed, not even the 7 bytes that the second length allows.
    EXPECT_EQ(r.position, 0) << length;
  }
}

// Sizes the system cannot handle give the unsupported-format status, while a crop region that
// contradicts its image gives the inconsistent-data status. Several limits have a case on both
// sides, so a bound shifted by one is noticed.
TEST(MG3HeaderPacket, HostileGeometryIsRefusedInBoundedMemory) {
  struct Case {
    const char *what;
    ImageHeader h;
    QVStatusCode status;
  };
  // Each case changes a copy of the default header, a 4 x 4 image with no levels, so the other
  // fields stay valid and the named change decides the outcome.
  auto with = [](auto change) {
    ImageHeader h;
    change(h);
    return h;
  };
  using C = ImageHeader::Crop;
  const Case cases[] = {
      {"levels 64", with([](ImageHeader &h) { h.levels = 64; }), QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {"levels 63", with([](ImageHeader &h) { h.levels = 63; }), QV_STATUS_SUCCESS},
      {"levels 255", with([](ImageHeader &h) { h.levels = 255; }), QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {"subblock size 0", with([](ImageHeader &h) { h.subblockSize = 0; }), QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {"bands 0", with([](ImageHeader &h) { h.bands = 0; }), QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {"width 0", with([](ImageHeader &h) { h.width = 0; }), QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {"height 0", with([](ImageHeader &h) { h.height = 0; }), QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {"width 2^31", with([](ImageHeader &h) { h.width = 0x80000000u; }), QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {"height 2^32-1", with([](ImageHeader &h) { h.height = 0xFFFFFFFFu; }), QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {"planes 31", with([](ImageHeader &h) { h.planesPerBand = 31; }), QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {"planes 33", with([](ImageHeader &h) { h.planesPerBand = 33; }), QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {"65535 subblocks across", with([](ImageHeader &h) {
         // 65535 columns is the largest count that fits the 16-bit columns field of a level entry.
         h.width = 65535;
         h.subblockSize = 1;
       }),
       QV_STATUS_SUCCESS},
      {"65536 subblocks across", with([](ImageHeader &h) {
         // One column more would wrap to 0 in 16 bits.
         h.width = 65536;
         h.subblockSize = 1;
       }),
       QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {"65536 subblocks down in the finest low band", with([](ImageHeader &h) {
         // The low band takes the larger half of an odd size: (131071 + 1) / 2 = 65536 rows of
         // height 1, one too many. Halving with the remainder dropped would give 65535 and let it
         // through.
         h.height = 131071;
         h.levels = 1;
         h.subblockSize = 1;
       }),
       QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {"wide image with large subblocks", with([](ImageHeader &h) {
         // Large dimensions alone are no reason to refuse. The finest low band is 2^30 wide, which
         // subblocks of 65535 cover in 16385 columns.
         h.width = 0x7FFFFFFF;
         h.height = 0x7FFFFFFF;
         h.subblockSize = 65535;
         h.levels = 20;
       }),
       QV_STATUS_SUCCESS},
      {"crop inside", with([](ImageHeader &h) {
         h.crop = C{1, 1, 2, 3, 0};
       }),
       QV_STATUS_SUCCESS},
      {"crop x0 negative", with([](ImageHeader &h) {
         h.crop = C{-1, 0, 2, 3, 0};
       }),
       QV_STATUS_MG3_INCONSISTENT_DATA},
      {"crop y0 negative", with([](ImageHeader &h) {
         h.crop = C{0, -5, 2, 3, 0};
       }),
       QV_STATUS_MG3_INCONSISTENT_DATA},
      {"crop x1 < x0", with([](ImageHeader &h) {
         h.crop = C{2, 0, 1, 3, 0};
       }),
       QV_STATUS_MG3_INCONSISTENT_DATA},
      {"crop y1 < y0", with([](ImageHeader &h) {
         h.crop = C{0, 3, 3, 2, 0};
       }),
       QV_STATUS_MG3_INCONSISTENT_DATA},
      {"crop x1 outside", with([](ImageHeader &h) {
         // The corners are inclusive, so in an image 4 wide the last valid x is 3.
         h.crop = C{0, 0, 4, 3, 0};
       }),
       QV_STATUS_MG3_INCONSISTENT_DATA},
      {"crop y1 at 2^31-1", with([](ImageHeader &h) {
         // Adding 1 to this corner to get a size would overflow a signed 32-bit value, so the
         // bound has to be checked in a way that does not wrap.
         h.crop = C{0, 0, 3, 0x7FFFFFFF, 0};
       }),
       QV_STATUS_MG3_INCONSISTENT_DATA},
      {"crop level above levels", with([](ImageHeader &h) {
         h.crop = C{0, 0, 0, 0, 1};
       }),
       QV_STATUS_MG3_INCONSISTENT_DATA},
      {"full extent at crop level 1", with([](ImageHeader &h) {
         // The region is measured against its own level: 4 x 4 becomes 2 x 2 at level 1, so a
         // corner at 3 lies outside, although it would fit at level 0.
         h.levels = 1;
         h.crop = C{0, 0, 3, 3, 1};
       }),
       QV_STATUS_MG3_INCONSISTENT_DATA},
      {"inside at crop level 1", with([](ImageHeader &h) {
         h.levels = 1;
         h.crop = C{0, 0, 1, 1, 1};
       }),
       QV_STATUS_SUCCESS},
  };
  for (const Case &c : cases) EXPECT_EQ(readHeader(c.h).status, c.status) << c.what;
}

// A colour space with a band count of its own refuses any other count; multiband and colour spaces
// without a count take any.
TEST(MG3HeaderPacket, BandsThatDisagreeWithTheColourSpaceAreRefused) {
  // Codes 1, 8, 10 and 11 fix the band count at 1, 3, 3 and 4; codes 5 and 0 do not fix one. A
  // mismatch is inconsistent data, unlike a count of 0, which is unsupported.
  const struct {
    uint8_t colorSpace;
    uint16_t bands;
    QVStatusCode status;
  } cases[] = {
      {1, 1, QV_STATUS_SUCCESS},
      {1, 3, QV_STATUS_MG3_INCONSISTENT_DATA},
      {10, 3, QV_STATUS_SUCCESS},
      {10, 1, QV_STATUS_MG3_INCONSISTENT_DATA},
      {10, 255, QV_STATUS_MG3_INCONSISTENT_DATA},
      {11, 4, QV_STATUS_SUCCESS},
      {11, 3, QV_STATUS_MG3_INCONSISTENT_DATA},
      {8, 4, QV_STATUS_MG3_INCONSISTENT_DATA},
      {5, 1, QV_STATUS_SUCCESS},
      {5, 7, QV_STATUS_SUCCESS},
      {0, 2, QV_STATUS_SUCCESS},
  };
  for (const auto &c : cases) {
    ImageHeader h;
    h.colorSpace = c.colorSpace;
    h.bands = c.bands;
    EXPECT_EQ(readHeader(h).status, c.status) << int(c.colorSpace) << " with " << c.bands << " bands";
  }
}

// A stored region that covers the whole image at level 0 counts as no crop. A region at level 1
// counts as one even when it covers all of that level, as the 2 x 2 region here does.
TEST(MG3HeaderPacket, CropSetFollowsTheRegionAndItsLevel) {
  ImageHeader h;
  h.levels = 1;
  h.crop = ImageHeader::Crop{0, 0, 3, 3, 0};
  ReadResult full = readHeader(h);
  ASSERT_EQ(full.status, QV_STATUS_SUCCESS);
  EXPECT_FALSE(full.packet->getImageInfo()->isCropSet());
  h.crop = ImageHeader::Crop{0, 0, 1, 1, 1};
  ReadResult level1 = readHeader(h);
  ASSERT_EQ(level1.status, QV_STATUS_SUCCESS);
  EXPECT_TRUE(level1.packet->getImageInfo()->isCropSet());
  EXPECT_EQ(level1.packet->getImageInfo()->getCropLevel(), 1);
}

TEST(MG3HeaderPacket, WritesTheBytesItReadAndClonesEqual) {
  // Run with and without a crop region, because the region adds 17 bytes and a flag to the
  // payload.
  for (bool crop : {false, true}) {
    ImageHeader h = example100x75();
    h.flags = 0x10006;
    // The region is given at level 1, where the image is 50 x 38, so corners up to 40 and 30 are
    // inside.
    if (crop) h.crop = ImageHeader::Crop{10, 5, 40, 30, 1};
    const Bytes payload = mg3test::headerPayload(h);
    ReadResult r = readHeader(payload, static_cast<int64_t>(payload.size()));
    ASSERT_EQ(r.status, QV_STATUS_SUCCESS);
    ScriptedStream out({});
    ASSERT_EQ(r.packet->write(out), QV_STATUS_SUCCESS);
    EXPECT_EQ(out.bytes(), payload);
    // clone returns a new object that the caller owns, typed as the common base, hence the cast
    // for the comparison.
    std::unique_ptr<DBObject> copy(r.packet->clone());
    EXPECT_TRUE(r.packet->equals(static_cast<MG3Packet &>(*copy)));
  }
  ReadResult r = readHeader(example100x75());
  // Set by hand, since a header with the widening flag cannot be read successfully; writing such a
  // header has to be refused as well.
  r.packet->setWidening(true);
  ScriptedStream out({});
  EXPECT_EQ(r.packet->write(out), QV_STATUS_MG3_NOT_IMPLEMENTED);
}

TEST(MG3ImageInfo, BuildsTheLevelTableOfTheExample) {
  ReadResult r = readHeader(example100x75());
  ASSERT_EQ(r.status, QV_STATUS_SUCCESS);
  const MG3ImageInfo &i = *r.packet->getImageInfo();
  // Entry 0 is the final low band. Then come four entries per level from the coarsest to the
  // finest: low, two mixed bands and high. Level 1 splits 100 x 75 into widths 50 + 50 and heights
  // 38 + 37, and its 50 x 38 low band is split again into 25 x 19 parts.
  struct Entry {
    uint32_t w, h;
    uint16_t rows, columns;
  } expected[9] = {{25, 19, 1, 1}, {25, 19, 1, 1}, {25, 19, 1, 1}, {25, 19, 1, 1}, {25, 19, 1, 1},
                   {50, 38, 2, 2}, {50, 38, 2, 2}, {50, 37, 2, 2}, {50, 37, 2, 2}};
  ASSERT_EQ(i.getSubbandCount(), 9);
  for (int sb = 0; sb < 9; ++sb) {
    EXPECT_EQ(i.entry(sb).width, expected[sb].w) << sb;
    EXPECT_EQ(i.entry(sb).height, expected[sb].h) << sb;
    EXPECT_EQ(i.entry(sb).rows, expected[sb].rows) << sb;
    EXPECT_EQ(i.entry(sb).columns, expected[sb].columns) << sb;
  }
  // Five subbands of one subblock and four of 2 x 2: 5 + 16. The intermediate low bands are
  // counted too.
  EXPECT_EQ(i.getTotalSubblocks(), 21u);

  // With no levels the table has one entry, the image itself. Its 9 x 5 samples take 3 columns and
  // 2 rows of subblocks, since a partly filled one counts as whole.
  ImageHeader flat;
  flat.width = 9;
  flat.height = 5;
  ReadResult f = readHeader(flat);
  EXPECT_EQ(f.packet->getImageInfo()->getSubbandCount(), 1);
  EXPECT_EQ(f.packet->getImageInfo()->entry(0).width, 9u);
  EXPECT_EQ(f.packet->getImageInfo()->entry(0).height, 5u);
  EXPECT_EQ(f.packet->getImageInfo()->getTotalSubblocks(), 6u);
}

// Tries odd, even and very small sizes. The size 1 matters most: its low part is 1 and its high
// part is 0, and a further level splits that 1 in the same way.
TEST(MG3ImageInfo, EachLevelTilesTheFinerLowBand) {
  for (uint32_t w : {1u, 2u, 3u, 7u, 64u, 101u}) {
    for (uint32_t h : {1u, 4u, 5u, 33u}) {
      for (uint8_t levels = 0; levels <= 4; ++levels) {
        MG3ImageInfo i(0, w, h, levels, 1, 32, 3, 5, 0, 255, 1, 0, 1, 0, 1, 0);
        uint32_t fw = w, fh = h;
        uint64_t total = 0;
        // Goes from the finest level to the coarsest, since each level splits the low band of the
        // one before. Level k owns entries 4k - 3 to 4k: with two levels, k = 2 covers 5 to 8 and
        // k = 1 covers 1 to 4.
        for (int k = levels; k >= 1; --k) {
          const MG3LevelEntry &low = i.entry(4 * k - 3), &hl = i.entry(4 * k - 2), &lh = i.entry(4 * k - 1),
                              &hh = i.entry(4 * k);
          // The two parts must add up to the finer width with no sample lost or doubled; a width
          // of 7 gives 4 and 3.
          EXPECT_EQ(low.width + hl.width, fw);
          EXPECT_EQ(low.height + lh.height, fh);
          EXPECT_EQ(hl.height, low.height);
          EXPECT_EQ(lh.width, low.width);
          EXPECT_EQ(hh.width, hl.width);
          EXPECT_EQ(hh.height, lh.height);
          fw = low.width;
          fh = low.height;
        }
        // After the loop, fw and fh hold the coarsest low band, which entry 0 repeats. With no
        // levels the loop does not run and they are still the image size.
        EXPECT_EQ(i.entry(0).width, fw);
        EXPECT_EQ(i.entry(0).height, fh);
        // The product is widened first, since rows and columns are 16-bit values whose product can
        // exceed a signed 32-bit int.
        for (int sb = 0; sb < i.getSubbandCount(); ++sb) total += uint64_t(i.entry(sb).rows) * i.entry(sb).columns;
        EXPECT_EQ(i.getTotalSubblocks(), total);
      }
    }
  }
}

TEST(MG3ImageInfo, SubblockGeometryAtTheEdges) {
  ReadResult r = readHeader(example100x75());
  // Index and position are inverses: row 1, column 1 in a grid of 2 columns gives 1 * 2 + 1 = 3,
  // and 3 leads back to row 1, column 1.
  const MG3ImageInfo &i = *r.packet->getImageInfo();
  // Subband 8 is 50 x 37 in 2 x 2 subblocks of 32.
  EXPECT_EQ(i.subblockIndex(8, 1, 1), 3u);
  uint16_t row, column, w, h;
  i.subblockPosition(8, 3, row, column);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 1);
  // The last subblock gets what remains: 50 - 32 = 18 across and 37 - 32 = 5 down. Subblock 0
  // keeps the full 32 x 32.
  i.subblockSize(8, 3, w, h);
  EXPECT_EQ(w, 18);
  EXPECT_EQ(h, 5);
  i.subblockSize(8, 0, w, h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
  MG3Rect rect;
  // In subband coordinates with inclusive corners, so the rectangle starts at 32, 32 and ends at
  // 32 + 18 - 1 = 49 and 32 + 5 - 1 = 36.
  i.subblockRect(8, 3, rect);
  EXPECT_EQ(rect, MG3Rect(32, 32, 49, 36));
  // Index 1 is row 0, column 1: narrow like subblock 3 but of full height. Mixing up rows and
  // columns would give a different rectangle.
  i.subblockRect(8, 1, rect);
  EXPECT_EQ(rect, MG3Rect(32, 0, 49, 31));
  i.subblockRect(0, 0, rect);
  EXPECT_EQ(rect, MG3Rect(0, 0, 24, 18));
}

// Positive levels shrink and negative ones enlarge. Sizes round up when halved: 75 rows become 38,
// so the last row is 37; doubled they become 150, ending at 149.
TEST(MG3ImageInfo, MapsRectanglesBetweenLevels) {
  ReadResult r = readHeader(example100x75());
  const MG3ImageInfo &i = *r.packet->getImageInfo();
  MG3Rect out;
  ASSERT_EQ(i.mapRect(1, MG3Rect(0, 0, 99, 74), false, out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out, MG3Rect(0, 0, 49, 37));
  ASSERT_EQ(i.mapRect(-1, MG3Rect(0, 0, 99, 74), false, out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out, MG3Rect(0, 0, 199, 149));
  // Doubling 121 x 81 gives 242 x 162, more than the 200 x 150 of the enlarged image, so both far
  // corners are pulled in.
  ASSERT_EQ(i.mapRect(-1, MG3Rect(0, 0, 120, 80), false, out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out, MG3Rect(0, 0, 199, 149));  // clamped to the enlarged image
  ASSERT_EQ(i.levelRegion(2, true, true, out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out, MG3Rect(0, 0, 24, 18));
  // 100 * 2^25 is about 3.36 thousand million, beyond the signed 32-bit limit, so the call reports
  // an overflow and does not wrap.
  EXPECT_EQ(i.mapRect(-25, MG3Rect(0, 0, 99, 74), false, out), QV_STATUS_MG3_COORDINATE_OVERFLOW);
  // A rectangle 2^31 wide does not fit the signed 32-bit sizes.
  EXPECT_EQ(i.mapRect(1, MG3Rect(0, 0, 0x7FFFFFFF, 0), true, out), QV_STATUS_MG3_COORDINATE_OVERFLOW);
}

// The second argument decides whether the level counts from the crop region's own level or from
// the full image; the third decides whether the crop region is applied at all.
TEST(MG3ImageInfo, TheCropRegionIsKeptAtItsLevel) {
  ImageHeader h = example100x75();
  h.crop = ImageHeader::Crop{10, 5, 40, 30, 1};
  ReadResult r = readHeader(h);
  ASSERT_EQ(r.status, QV_STATUS_SUCCESS);
  const MG3ImageInfo &i = *r.packet->getImageInfo();
  MG3Rect out;
  // Level 0 counted from the region's level 1 gives the region exactly as stored.
  ASSERT_EQ(i.levelRegion(0, true, true, out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out, MG3Rect(10, 5, 40, 30));
  // The origin rounds down and the size rounds up. Across, 10 becomes 5 and 31 columns become 16,
  // ending at 20; down, 5 becomes 2 and 26 rows become 13, ending at 14. Halving the far corner 30
  // directly would give 15.
  ASSERT_EQ(i.levelRegion(1, true, true, out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out, MG3Rect(5, 2, 20, 14));
  // Counted from the full image, level 1 is the level of the region itself, so it comes back
  // unchanged.
  ASSERT_EQ(i.levelRegion(1, false, true, out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out, MG3Rect(10, 5, 40, 30));
  // With the crop left out, the level still counts from the region's level, so the answer is the
  // whole of level 1, 50 x 38, and not the full image.
  ASSERT_EQ(i.levelRegion(0, true, false, out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out, MG3Rect(0, 0, 49, 37));
}

TEST(MG3ImageInfo, RangeBitsAndDefaultLevels) {
  // Built directly instead of being read from a payload, so that the value range can be chosen
  // freely.
  MG3ImageInfo i(0, 4, 4, 0, 1, 32, 4, 5, 0, 255, 1, 0, 1, 0, 1, 0);
  // The bits needed to tell the values of the range apart: 0 to 255 has 256 values and needs 8,
  // -32768 to 32767 needs 16, and a range of one value needs 0.
  EXPECT_EQ(i.rangeBits(), 8);
  MG3ImageInfo s(0, 4, 4, 0, 1, 32, 4, 8, -32768, 32767, 1, 0, 1, 0, 1, 0);
  EXPECT_EQ(s.rangeBits(), 16);
  MG3ImageInfo z(0, 4, 4, 0, 1, 32, 4, 5, 0, 0, 1, 0, 1, 0, 1, 0);
  EXPECT_EQ(z.rangeBits(), 0);
  // In these calls the result follows the smaller side: the number of halvings, rounded up, until
  // it is at most 4. 4 needs none, 5 becomes 3 after one, and 1024 reaches 4 after eight.
  EXPECT_EQ(mg3DefaultLevels(4, 100), 0);
  EXPECT_EQ(mg3DefaultLevels(5, 100), 1);
  EXPECT_EQ(mg3DefaultLevels(1024, 2000), 8);
}

// For signed types the bit count leaves out the sign, so 7 bits are stored in 8. Codes 13 and 14
// are stored wider than their bits. An unknown code gives 0 bits, 0 storage and the invalid kit
// type.
TEST(MG3SampleType, ConvertsCodesBitsAndKitTypes) {
  struct Case {
    int32_t code;
    uint8_t bits, storage;
    bool isSigned;
    QVISampleType qvi;
  } cases[] = {
      {1, 0, 8, false, QVI_SAMPLE_INVALID},    {4, 0, 32, false, QVI_SAMPLE_INVALID},
      {5, 8, 8, false, QVI_SAMPLE_UINT8},      {6, 7, 8, true, QVI_SAMPLE_SINT8},
      {7, 16, 16, false, QVI_SAMPLE_UINT16},   {8, 15, 16, true, QVI_SAMPLE_SINT16},
      {9, 32, 32, false, QVI_SAMPLE_UINT32},   {10, 31, 32, true, QVI_SAMPLE_SINT32},
      {11, 64, 64, false, QVI_SAMPLE_INVALID}, {12, 63, 64, true, QVI_SAMPLE_INVALID},
      {13, 24, 32, false, QVI_SAMPLE_INVALID}, {14, 48, 64, false, QVI_SAMPLE_INVALID},
      {0, 0, 0, false, QVI_SAMPLE_INVALID},    {15, 0, 0, false, QVI_SAMPLE_INVALID},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(mg3SampleTypeBits(c.code), c.bits) << c.code;
    EXPECT_EQ(mg3SampleTypeStorageBits(c.code), c.storage) << c.code;
    EXPECT_EQ(mg3SampleTypeIsSigned(c.code), c.isSigned) << c.code;
    EXPECT_EQ(mg3SampleTypeToQVI(c.code), c.qvi) << c.code;
    EXPECT_EQ(mg3SampleTypeBytes(c.code), (c.storage + 7u) / 8u) << c.code;
    // The way back is checked only for a non-zero bit count: codes 1 and 4 both have 0 bits, as
    // unknown codes do, so 0 names no single code and converts to 0.
    if (c.bits) {
      EXPECT_EQ(mg3SampleTypeFromBits(c.bits), c.code);
    }
    // Several codes share the invalid kit type, so it cannot lead back to one of them.
    if (c.qvi != QVI_SAMPLE_INVALID) {
      EXPECT_EQ(mg3SampleTypeFromQVI(c.qvi), c.code);
    }
  }
  EXPECT_EQ(mg3SampleTypeFromBits(0), 0);
  EXPECT_EQ(mg3SampleTypeFromBits(9), 0);
  EXPECT_EQ(mg3SampleTypeFromQVI(QVI_SAMPLE_FLOAT32), 0);
}

// A band count of 0 means that none is fixed. Code 8 has 3 bands and yet no kit colour space, so
// the two conversions have to be tested separately.
TEST(MG3SampleType, ConvertsColourSpaces) {
  struct Case {
    int32_t code;
    QVIColorSpace qvi;
    uint8_t bands;
  } cases[] = {{1, QVI_COLORSPACE_GRAYSCALE, 1}, {5, QVI_COLORSPACE_MULTIBAND, 0}, {10, QVI_COLORSPACE_RGB, 3},
               {11, QVI_COLORSPACE_CMYK, 4},     {8, QVI_COLORSPACE_INVALID, 3},   {2, QVI_COLORSPACE_INVALID, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(mg3ColorSpaceToQVI(c.code), c.qvi) << c.code;
    EXPECT_EQ(mg3ColorSpaceNumBands(c.code), c.bands) << c.code;
    if (c.qvi != QVI_COLORSPACE_INVALID) {
      EXPECT_EQ(mg3ColorSpaceFromQVI(c.qvi), c.code);
    }
  }
  // A kit colour space without a code of its own converts to 0, the same answer that unknown
  // sample types get.
  EXPECT_EQ(mg3ColorSpaceFromQVI(QVI_COLORSPACE_CMY), 0);
}

// Why a read refuses the packet is the first of its checks that fails, in the order it reads: flags it
// does not read before the fields, the fields' own checks in theirs, the widening flag last. The file's
// first Header packet is found and read as the container's open does.
TEST(MG3HeaderPacket, SaysWhichCheckRefusesIt) {
  // Takes a plain function pointer, so the lambdas in the table must not capture anything.
  const auto with = [](void (*change)(ImageHeader &)) {
    ImageHeader h;
    change(h);
    return h;
  };
  // Most rows break two rules at once, and the reported reason shows which check comes first. The
  // rows that break one rule show that its reason is reported by itself.
  const struct {
    const char *what;
    ImageHeader h;
    MG3HeaderRefusal::Reason reason;
    MG3ImageInfo::Refusal fields;
  } cases[] = {
      {"a whole header", ImageHeader(), MG3HeaderRefusal::kNone, MG3ImageInfo::kAccepted},
      {"flags not read and widening", with([](ImageHeader &h) { h.flags = (uint64_t(1) << 17) | (uint64_t(1) << 20); }),
       MG3HeaderRefusal::kRejectedFlags, MG3ImageInfo::kAccepted},
      {"widening and 16 planes", with([](ImageHeader &h) {
         // The plane count is named although the widening flag is set too, because the fields are
         // checked before that flag.
         h.flags = uint64_t(1) << 17;
         h.planesPerBand = 16;
       }),
       MG3HeaderRefusal::kImageFields, MG3ImageInfo::kOtherPlanesPerBand},
      {"widening alone", with([](ImageHeader &h) { h.flags = uint64_t(1) << 17; }), MG3HeaderRefusal::kWidening,
       MG3ImageInfo::kAccepted},
      {"no bands and 16 planes", with([](ImageHeader &h) {
         // Within the fields the band count is checked before the planes, so the 16 planes are not
         // the stated cause.
         h.bands = 0;
         h.planesPerBand = 16;
       }),
       MG3HeaderRefusal::kImageFields, MG3ImageInfo::kNoBands},
      {"reserved4 0 and 16 planes", with([](ImageHeader &h) {
         h.reserved4 = 0;
         h.planesPerBand = 16;
       }),
       MG3HeaderRefusal::kImageFields, MG3ImageInfo::kReserved4},
      {"three bands of grey", with([](ImageHeader &h) { h.bands = 3; }), MG3HeaderRefusal::kImageFields,
       MG3ImageInfo::kColourBands},
      {"a crop region outside", with([](ImageHeader &h) {
         // The fields themselves are accepted, and the region ending at 9 in a 4 x 4 image is
         // refused as a separate reason.
         h.crop = ImageHeader::Crop{0, 0, 9, 9, 0};
       }),
       MG3HeaderRefusal::kCrop, MG3ImageInfo::kAccepted},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes payload = mg3test::headerPayload(c.h);
    ScriptedStream s(payload);
    std::unique_ptr<MG3HeaderPacket> packet(MG3HeaderPacket::create(MG3PacketType(1, 0, 0, 0, 0, 0)));
    MG3HeaderRefusal why;
    const QVStatusCode status = packet->read(s, static_cast<int64_t>(payload.size()), why);
    // The status and the reason have to agree: a reason is present exactly when the read fails.
    EXPECT_EQ(status == QV_STATUS_SUCCESS, c.reason == MG3HeaderRefusal::kNone);
    EXPECT_EQ(why.reason, c.reason);
    EXPECT_EQ(why.fields, c.fields);
    // The writer sets the crop flag for a crop region.
    EXPECT_EQ(why.flags, c.h.flags | (c.h.crop ? MG3HeaderPacket::kFlagCrop : 0));
    // The plane count is reported even when another field is the cause, so the values are those
    // read from the payload and not just the one that failed.
    if (c.reason == MG3HeaderRefusal::kImageFields) {
      EXPECT_EQ(why.values.planes, c.h.planesPerBand);
    }
    // The same of the file's first Header packet.
    mg3test::FileBuilder file;
    file.packet(mg3test::headerPacket(0), payload);
    ScriptedStream whole(file.bytes());
    // The scan is given a whole file, finds the Header packet itself and must reach the same
    // reason as the direct read.
    EXPECT_EQ(MG3FirstHeaderScan::refusalOf(whole).reason, c.reason);
  }
  // A payload that ends inside the fields.
  const Bytes payload = mg3test::headerPayload({});
  // 20 bytes hold the 8 of flags and 12 of the 32 bytes of fields, so the flag check passes and
  // the read fails inside the fields.
  ScriptedStream s(Bytes(payload.begin(), payload.begin() + 20));
  std::unique_ptr<MG3HeaderPacket> packet(MG3HeaderPacket::create(MG3PacketType(1, 0, 0, 0, 0, 0)));
  MG3HeaderRefusal why;
  // The length is -1, so it is the end of the stream that stops the read. The refusal is then
  // filed under the image fields, with running short as its cause.
  EXPECT_EQ(packet->read(s, -1, why), QV_STATUS_MG3_READ_FAILED);
  EXPECT_EQ(why.reason, MG3HeaderRefusal::kImageFields);
  EXPECT_EQ(why.fields, MG3ImageInfo::kShortFields);
}
