// The vocabulary of the plane store: plane ids, plane records, the full MSP table and the packed integers
// of the plane descriptors.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "MG3PlanesetWriter.h"
#include "ScriptedStream.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/planes/MG3FullMSPTable.h"
#include "mg3/planes/MG3PackedInteger.h"
#include "mg3/planes/MG3PlaneDesc.h"
#include "mg3/planes/MG3PlaneID.h"
#include "mg3/planes/MG3PlaneReader.h"

using namespace Quovane;
using Bytes = std::vector<uint8_t>;

TEST(MG3PlaneID, KeyTextAndSerialisedForm) {
  const MG3PlaneID id(3, 7, 1, 20);
  EXPECT_EQ(id.getKey(), 0x0300000007000114ull);
  EXPECT_EQ(id.toString(), "<3.7.1.20>");
  const MG3PlaneID back(id.getKey());
  EXPECT_EQ(back.compare(id), 0);
  EXPECT_EQ(MG3PlaneID(3, 7, 1, 19).compare(id), -1);
  EXPECT_EQ(MG3PlaneID(3, 8, 0, 0).compare(id), 1);

  mg3test::ScriptedStream stream({});
  ASSERT_TRUE(id.write(stream));
  EXPECT_EQ(stream.bytes(), (Bytes{0x03, 0x00, 0x00, 0x00, 0x07, 0x00, 0x01, 0x14}));
  ASSERT_EQ(stream.seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  MG3PlaneID read;
  ASSERT_TRUE(read.read(stream));
  EXPECT_EQ(read.getKey(), id.getKey());
  EXPECT_FALSE(read.read(stream));

  const MG3ImageInfo info(0, 16, 16, 1, 2, 32, 8, 5, 0, 255, 1, 0, 1, 0, 1, 0);
  EXPECT_TRUE(MG3PlaneID(4, 0, 1, 31).isValid(info));
  EXPECT_FALSE(MG3PlaneID(5, 0, 0, 0).isValid(info));
  EXPECT_FALSE(MG3PlaneID(0, 1, 0, 0).isValid(info));
  EXPECT_FALSE(MG3PlaneID(0, 0, 2, 0).isValid(info));
  EXPECT_FALSE(MG3PlaneID(0, 0, 0, 32).isValid(info));
}

// A record can be cleared and refilled any number of times; owned bytes are freed exactly once.
TEST(MG3PlaneDesc, ClearsAndCopiesSafely) {
  const uint8_t bytes[] = {1, 2, 3};
  MG3PlaneDesc borrowed, copy;
  borrowed.set(bytes, 3, false, true);
  borrowed.setValue(0x1234);
  ASSERT_EQ(copy.copy(borrowed), QV_STATUS_SUCCESS);
  EXPECT_NE(copy.data, bytes);
  EXPECT_EQ(Bytes(copy.data, copy.data + copy.length), Bytes(bytes, bytes + 3));
  EXPECT_EQ(copy.flags, MG3PlaneDesc::kPresent | MG3PlaneDesc::kRaw | MG3PlaneDesc::kValueRead | MG3PlaneDesc::kOwned);
  EXPECT_EQ(copy.value, 0x1234);
  copy.clear();
  copy.clear();
  EXPECT_FALSE(copy.isPresent());
  EXPECT_EQ(copy.data, nullptr);
  EXPECT_EQ(copy.flags, MG3PlaneDesc::kRaw);
  ASSERT_EQ(copy.copy(borrowed), QV_STATUS_SUCCESS);
}

// The stand-alone serialised form of a record: the flag byte, the length in 7-bit groups and the value
// when sizes are written, then the bytes; read back into a record that owns them.
TEST(MG3PlaneDesc, SerialisedForm) {
  Bytes long300(300);
  for (size_t i = 0; i < long300.size(); ++i) long300[i] = uint8_t(i);
  Bytes with300 = {0xC2, 0xAC, 0x02, 0x12, 0x34};
  with300.insert(with300.end(), long300.begin(), long300.end());
  const struct {
    const char *name;
    Bytes data;
    bool raw, value, withSizes;
    Bytes form;
  } cases[] = {
      {"raw with sizes", {1, 2, 3}, true, true, true, {0xC2, 0x03, 0x12, 0x34, 1, 2, 3}},
      {"a value without sizes", {1, 2, 3}, false, true, false, {0x40, 1, 2, 3}},
      {"sizes without a value read", {9}, false, false, true, {0xC0, 0x01, 0x00, 0x00, 9}},
      {"a length of two groups", long300, true, true, true, with300},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MG3PlaneDesc record;
    record.set(c.data.data(), uint32_t(c.data.size()), false, c.raw);
    if (c.value) record.setValue(0x1234);
    mg3test::ScriptedStream stream({});
    ASSERT_EQ(record.write(stream, c.withSizes), QV_STATUS_SUCCESS);
    EXPECT_EQ(stream.bytes(), c.form);

    ASSERT_EQ(stream.seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
    MG3PlaneDesc back;
    back.length = uint32_t(c.data.size());  // what a reader without sizes knows from elsewhere
    ASSERT_EQ(back.read(stream), QV_STATUS_SUCCESS);
    EXPECT_TRUE(back.isPresent());
    EXPECT_EQ(back.isRaw(), c.raw);
    EXPECT_EQ(back.flags & MG3PlaneDesc::kOwned, MG3PlaneDesc::kOwned);
    EXPECT_EQ(back.hasValue(), c.withSizes);
    EXPECT_EQ(back.value, c.withSizes && c.value ? 0x1234 : 0);
    EXPECT_EQ(Bytes(back.data, back.data + back.length), c.data);
  }

  MG3PlaneDesc absent;
  mg3test::ScriptedStream one({0x02});
  ASSERT_EQ(absent.read(one), QV_STATUS_SUCCESS);
  EXPECT_FALSE(absent.isPresent());
  EXPECT_TRUE(absent.isRaw());

  const struct {
    const char *name;
    Bytes form;
  } broken[] = {
      {"nothing", {}},
      {"a length cut short", {0xC0, 0x83}},
      {"no value", {0xC0, 0x03, 0x12}},
      {"bytes cut short", {0xC0, 0x03, 0x00, 0x00, 1, 2}},
      {"nine length groups", {0xC0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 0, 0}},
      {"a length of 2^32", {0xC0, 0x80, 0x80, 0x80, 0x80, 0x10, 0, 0}},
      {"2^30 bytes in a small stream", {0xC0, 0x80, 0x80, 0x80, 0x80, 0x04, 0, 0, 1, 2, 3}},
  };
  for (const auto &c : broken) {
    MG3PlaneDesc record;
    mg3test::ScriptedStream stream(c.form);
    EXPECT_EQ(record.read(stream), QV_STATUS_MG3_READ_FAILED) << c.name;
    EXPECT_FALSE(record.isPresent()) << c.name;
  }

  const uint8_t bytes[] = {1, 2};
  MG3PlaneDesc record;
  record.set(bytes, 2, false, false);
  mg3test::ScriptedStream closed({}, false);
  EXPECT_EQ(record.write(closed, true), QV_STATUS_MG3_WRITE_FAILED);
}

namespace {

// The full table answers without the reader.
class NoReader : public MG3PlaneReader {
 public:
  QVStatusCode readPlanes(const MG3PlaneID &, uint64_t, uint64_t, MG3PlaneDesc *) override { return 1; }
  QVStatusCode scan(MG3FilePlaneStore &) override { return 1; }
  QVStatusCode seekToSubblock(const MG3PlaneID &, uint64_t, uint64_t, uint32_t, MG3PlaneID &, uint64_t &,
                              uint64_t &) override {
    return 1;
  }
  QVStatusCode openStream() override { return 0; }
  QVStatusCode closeStream() override { return 0; }
  uint64_t getStreamLength() const override { return 0; }
  bool readsFromFirstPosition() const override { return true; }
  bool readsAlongRows() const override { return false; }
};

}  // namespace

TEST(MG3FullMSPTable, FirstInsertWinsAndLaterPlanesAreNotFound) {
  const MG3ImageInfo info(0, 64, 64, 1, 2, 32, 8, 5, 0, 255, 1, 0, 1, 0, 1, 0);
  MG3FullMSPTable table(info, 1000);
  NoReader reader;
  ASSERT_EQ(table.insert(MG3PlaneID(2, 5, 1, 7), 100, 90), QV_STATUS_SUCCESS);
  ASSERT_EQ(table.insert(MG3PlaneID(2, 5, 0, 3), 200, 190), QV_STATUS_SUCCESS);
  // Enough other subblocks that the index grows several times.
  for (uint32_t k = 0; k < 5000; ++k) ASSERT_EQ(table.insert(MG3PlaneID(uint8_t(k % 5), k, 0, 1), k, k), 0);
  EXPECT_EQ(table.getEntryCount(), 5001u);

  bool found;
  MG3PlaneID id;
  uint64_t first, second;
  ASSERT_EQ(table.lookup(MG3PlaneID(2, 5, 0xFFFF, 255), reader, found, id, first, second), QV_STATUS_SUCCESS);
  ASSERT_TRUE(found);
  EXPECT_EQ(id.getKey(), MG3PlaneID(2, 5, 1, 7).getKey());
  EXPECT_EQ(std::make_pair(first, second), std::make_pair(uint64_t(100), uint64_t(90)));
  // The entry's plane comes after the wanted one.
  table.lookup(MG3PlaneID(2, 5, 1, 6), reader, found, id, first, second);
  EXPECT_FALSE(found);
  table.lookup(MG3PlaneID(2, 5, 1, 7), reader, found, id, first, second);
  EXPECT_TRUE(found);
  table.lookup(MG3PlaneID(2, 6, 0xFFFF, 255), reader, found, id, first, second);
  EXPECT_FALSE(found);
  table.lookup(MG3PlaneID(4, 4999, 0xFFFF, 255), reader, found, id, first, second);
  EXPECT_TRUE(found);
  EXPECT_EQ(first, 4999u);
}

// Every subband numbers its subblocks from 0, so the same numbers come in each: every one must find its
// own entry and no other, whether its subband's entries lie in a dense array (the coarse subbands of a
// large file) or are indexed (the fine subbands, too large for one array, and every subband of a file
// too small to hold so many entries), through every growth of the index.
TEST(MG3FullMSPTable, KeepsTheSameSubblockOfEverySubbandApart) {
  const MG3ImageInfo info(0, 80000, 80000, 2, 1, 32, 16, 5, 0, 255, 1, 0, 1, 0, 1, 0);
  ASSERT_LE(uint64_t(info.entry(4).rows) * info.entry(4).columns * 8, MG3FullMSPTable::kDenseArrayBytes);
  ASSERT_GT(uint64_t(info.entry(5).rows) * info.entry(5).columns * 8, MG3FullMSPTable::kDenseArrayBytes);
  const auto positionOf = [](uint8_t subband, uint32_t subblock) { return uint64_t(subband) << 32 | subblock; };
  for (uint64_t fileBytes : {uint64_t(64) << 20, uint64_t(100)})
    for (bool keepFirst : {true, false}) {
      SCOPED_TRACE(std::to_string(fileBytes) + (keepFirst ? " keeping first positions" : ""));
      MG3FullMSPTable table(info, fileBytes, keepFirst);
      NoReader reader;
      for (uint32_t k = 0; k < 3000; ++k)
        for (uint8_t s = 0; s < 9; ++s) ASSERT_EQ(table.insert(MG3PlaneID(s, k, s, k % 32), positionOf(s, k), k), 0);
      EXPECT_EQ(table.getEntryCount(), 27000u);
      bool found;
      MG3PlaneID id;
      uint64_t first, second;
      for (uint8_t s = 0; s < 9; ++s)
        for (uint32_t k = 0; k < 3001; ++k) {
          ASSERT_EQ(table.lookup(MG3PlaneID(s, k, 0xFFFF, 255), reader, found, id, first, second), QV_STATUS_SUCCESS);
          ASSERT_EQ(found, k < 3000) << int(s) << " " << k;
          EXPECT_EQ(table.hasEntry(s, k), k < 3000);
          if (found) {
            EXPECT_EQ(id.getKey(), MG3PlaneID(s, k, s, k % 32).getKey());
            // Without first positions, a dense entry answers its second in their place.
            const bool dense = fileBytes > 100 && s < 5;
            EXPECT_EQ(first, keepFirst || !dense ? positionOf(s, k) : k);
            EXPECT_EQ(second, uint64_t(k));
          }
        }
      // Positions are kept in 48 bits, more than any file holds.
      EXPECT_EQ(table.insert(MG3PlaneID(0, 5000, 0, 0), MG3FullMSPTable::kLargestPosition + 1, 1),
                QV_STATUS_MG3_UNSUPPORTED_FORMAT);
      EXPECT_EQ(table.insert(MG3PlaneID(0, 5000, 0, 0), 1, MG3FullMSPTable::kLargestPosition), QV_STATUS_SUCCESS);
      EXPECT_TRUE(table.hasEntry(0, 5000));
    }
}

// In groups of 16 columns, a group keeps its first insert and a bit for each later one, which a look-up
// reads forward to through the reader. An insert before the group's first cannot be read forward to: it
// keeps its own entry, and neither needs the reader.
TEST(MG3FullMSPTable, KeepsTheFirstOfAGroupAndWhatComesBeforeIt) {
  const MG3ImageInfo info(0, 256, 64, 1, 1, 32, 4, 5, 0, 255, 1, 0, 1, 0, 1, 0);
  ASSERT_EQ(info.entry(1).columns, 32u);
  MG3FullMSPTable table(info, 100000, false, MG3FullMSPTable::kMaxGroupColumns);
  NoReader reader;
  ASSERT_EQ(table.insert(MG3PlaneID(1, 37, 0, 4), 501, 500), QV_STATUS_SUCCESS);
  ASSERT_EQ(table.insert(MG3PlaneID(1, 40, 0, 2), 601, 600), QV_STATUS_SUCCESS);
  ASSERT_EQ(table.insert(MG3PlaneID(1, 33, 0, 9), 401, 400), QV_STATUS_SUCCESS);
  ASSERT_EQ(table.insert(MG3PlaneID(1, 40, 0, 1), 701, 700), QV_STATUS_SUCCESS);
  EXPECT_EQ(table.getEntryCount(), 3u);
  const struct {
    uint32_t subblock;
    bool entry;
    QVStatusCode status;
    uint64_t first, second;
    uint8_t plane;
  } cases[] = {
      // The group's first, whose first position is not kept.
      {37, true, QV_STATUS_SUCCESS, 500, 500, 4},
      // Before it: its own entry, all of it.
      {33, true, QV_STATUS_SUCCESS, 401, 400, 9},
      // After it: read forward, which this reader refuses.
      {40, true, 1, 0, 0, 0},
      {38, false, QV_STATUS_SUCCESS, 0, 0, 0},
      {32, false, QV_STATUS_SUCCESS, 0, 0, 0},
      {48, false, QV_STATUS_SUCCESS, 0, 0, 0},
      {5, false, QV_STATUS_SUCCESS, 0, 0, 0},
  };
  for (const auto &c : cases) {
    bool found = false;
    MG3PlaneID id;
    uint64_t first = 0, second = 0;
    EXPECT_EQ(table.hasEntry(1, c.subblock), c.entry) << c.subblock;
    EXPECT_EQ(table.lookup(MG3PlaneID(1, c.subblock, 0xFFFF, 255), reader, found, id, first, second), c.status)
        << c.subblock;
    EXPECT_EQ(found, c.entry && c.status == QV_STATUS_SUCCESS) << c.subblock;
    if (found) {
      EXPECT_EQ(id.getKey(), MG3PlaneID(1, c.subblock, 0, c.plane).getKey());
      EXPECT_EQ(std::make_pair(first, second), std::make_pair(c.first, c.second));
    }
  }
}

TEST(MG3PackedInteger, ParsesShortAndLongForms) {
  struct Case {
    uint64_t value;
    unsigned shortSize, longSize;  // 0: does not fit
  } const cases[] = {
      {0, 1, 1},        {31, 1, 1},
      {32, 2, 2},       {4095, 2, 2},
      {4096, 3, 3},     {(1u << 19) - 1, 3, 3},
      {1u << 19, 4, 4}, {(1u << 26) - 1, 4, 4},
      {1u << 26, 4, 5}, {(1u << 27) - 1, 4, 5},
      {1u << 27, 0, 5}, {(1ull << 54) - 1, 0, 8},
  };
  for (const Case &c : cases)
    for (bool longForm : {false, true}) {
      const unsigned size = longForm ? c.longSize : c.shortSize;
      if (!size) continue;
      const Bytes b = mg3test::packedInteger(true, true, c.value, longForm);
      ASSERT_EQ(b.size(), size) << c.value;
      MG3PackedInteger p;
      ASSERT_EQ(p.parse(b.data(), b.size(), longForm), QV_STATUS_SUCCESS);
      EXPECT_TRUE(p.present && p.raw);
      EXPECT_EQ(p.value, c.value);
      EXPECT_EQ(p.size, size);
      // In a buffer that ends a byte short, the integer runs past what is readable.
      const Bytes cut(b.begin(), b.end() - 1);
      if (!cut.empty()) {
        EXPECT_EQ(p.parse(cut.data(), cut.size(), longForm), QV_STATUS_MG3_INCONSISTENT_DATA) << c.value;
      }
    }

  // Literal bytes: 2^26 takes four short bytes, the fourth with eight value bits.
  MG3PackedInteger p;
  const Bytes shortMax = {0xA0, 0x80, 0x80, 0x80};
  ASSERT_EQ(p.parse(shortMax.data(), 4, false), QV_STATUS_SUCCESS);
  EXPECT_EQ(p.value, 1u << 26);
  EXPECT_TRUE(p.present && !p.raw);
  const Bytes notPresent = {0x5F};
  ASSERT_EQ(p.parse(notPresent.data(), 1, false), QV_STATUS_SUCCESS);
  EXPECT_FALSE(p.present);
  EXPECT_TRUE(p.raw);
  EXPECT_EQ(p.value, 31u);

  // A first byte that says the integer continues, as the last readable one: the byte after it, which
  // would end a two-byte integer, is not the integer's.
  const Bytes continues = {0xA0, 0x01};
  for (bool longForm : {false, true})
    EXPECT_EQ(p.parse(continues.data(), 1, longForm), QV_STATUS_MG3_INCONSISTENT_DATA) << longForm;

  // An eighth long-form byte that still continues; an integer cut off by the end of the data.
  const Bytes nine = {0xBF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
  EXPECT_EQ(p.parse(nine.data(), nine.size(), true), QV_STATUS_MG3_INVALID_STATE);
  EXPECT_EQ(p.parse(shortMax.data(), 3, false), QV_STATUS_MG3_INCONSISTENT_DATA);
  EXPECT_EQ(p.parse(nine.data(), 0, true), QV_STATUS_MG3_INCONSISTENT_DATA);
}
