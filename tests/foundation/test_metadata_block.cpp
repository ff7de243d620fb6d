/*
 * Feeds classical metadata blocks to the reader and checks the status it answers and the items it
 * leaves in a database, then checks the big-endian read helpers on their own. Bytes written by
 * hand or by ClassicalBlockWriter go into a rewound memory stream, the reader moves their records
 * into the database, and typed access or namesOf() looks at the result. Well-formed blocks come
 * first, then skipped records, broken records, cut blocks and counts far larger than the bytes
 * behind them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ClassicalBlockWriter.h"
#include "QVBigEndianReader.h"
#include "QVIMetadataClassicalReader.h"
#include "QVIMetadataDatabase.h"
#include "QVIMetadataTypedAccess.h"
#include "QVIOStreamUtils.h"

using namespace Quovane;
using metadatatest::ClassicalBlockWriter;

#if defined(__SANITIZE_ADDRESS__)
// Any allocation far beyond what a test block can hold fails the test instead of passing unseen.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=0:max_allocation_size_mb=64"; }
#endif

namespace {

// Writing leaves the position at the end, so the stream is rewound before it is handed out. An
// empty vector skips the write, since its data() may be null. The checks are EXPECT because
// gtest's ASSERT cannot stand in a function that returns a value.
std::unique_ptr<QVIOStreamInf> streamOf(const std::vector<uint8_t> &bytes) {
  std::unique_ptr<QVIOStreamInf> stream(QVIOStreamUtils::newMemoryStream());
  EXPECT_TRUE(stream);
  if (!bytes.empty()) {
    EXPECT_EQ(stream->write(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
  }
  EXPECT_EQ(stream->seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  return stream;
}

// The stream ends with this call, so the items have to outlive it, and a test that needs the
// position after the read builds its own stream.
QVStatusCode readBlock(const std::vector<uint8_t> &bytes, QVIMetadataDatabase &db) {
  std::unique_ptr<QVIOStreamInf> stream = streamOf(bytes);
  return QVIMetadataClassicalReader(db, *stream).read();
}

std::vector<std::string> namesOf(const QVIMetadataDatabase &db) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < db.getItemCount(); ++i) {
    const QVIMetadataItem *item = nullptr;
    db.getItemByIndex(i, item);
    names.push_back(item->getName());
  }
  return names;
}

}  // namespace

// The bytes of this block are written out by hand, so the reader is checked against the format itself.
TEST(ClassicalMetadata, HandCheckedBlock) {
  // Numbers are stored high byte first: the value 00 00 01 00 is 256, and would be 65536 in the
  // other order.
  const std::vector<uint8_t> block = {
      0x00, 0x01, 0x00, 0x00,                                                        // version 1, second field
      0x00, 0x00, 0x00, 0x00,                                                        // lead
      'I',  'M',  'A',  'G',  'E',  ':',  ':',  'W',  'I',  'D',  'T',  'H',  0x00,  // name
      0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,        // UINT32, count 1, 1 dim
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00,                                // dims (1), value 256
      0x00, 0x00, 0x00, 0x00,                                                        // lead
      'I',  'M',  'A',  'G',  'E',  ':',  ':',  'E',  'O',  'M',  0x00,              // end record
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,        // UINT8, count 0, no dims
      0xA5};                                                                         // the byte after the block
  // The writer supplies the input of later tests, so it is held to the same bytes; an error shared
  // by writer and reader would otherwise pass.
  EXPECT_EQ(ClassicalBlockWriter()
                .numeric<uint32_t>("IMAGE::WIDTH", ClassicalBlockWriter::UINT32, {256}, {1})
                .endRecord()
                .bytes({0xA5})
                .data(),
            block);
  QVIMetadataDatabase db;
  std::unique_ptr<QVIOStreamInf> stream = streamOf(block);
  ASSERT_EQ(QVIMetadataClassicalReader(db, *stream).read(), QV_STATUS_SUCCESS);
  uint32_t width = 0;
  ASSERT_EQ(getMetadataScalar<uint32_t>(db, QVI_TAG_IMAGE_WIDTH, width), QV_STATUS_SUCCESS);
  EXPECT_EQ(width, 256u);
  // The end record stops the read and leaves no item, so only the width counts.
  EXPECT_EQ(db.getItemCount(), 1u);
  uint8_t next = 0;
  ASSERT_EQ(stream->read(&next, 1), 1u);  // the stream stands just after the block
  EXPECT_EQ(next, 0xA5);
}

TEST(ClassicalMetadata, EveryTypeAndShape) {
  QVIMetadataDatabase db;
  ASSERT_EQ(readBlock(ClassicalBlockWriter::everyType().endRecord().data(), db), QV_STATUS_SUCCESS);
  // These names and the values below are the ones everyType() writes, in its order, so a change
  // there has to be matched here.
  EXPECT_EQ(namesOf(db), (std::vector<std::string>{"A::U8", "A::U16", "A::U32", "A::TEXT", "A::F32", "A::F64", "A::S8",
                                                   "A::S16", "A::S32"}));
  const uint8_t *u8 = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(getMetadataVector<uint8_t>(db, "A::U8", u8, count), QV_STATUS_SUCCESS);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(u8[0], 200);
  uint16_t u16 = 0;
  ASSERT_EQ(getMetadataScalar<uint16_t>(db, "A::U16", u16), QV_STATUS_SUCCESS);
  EXPECT_EQ(u16, 0xBEEF);
  uint32_t u32 = 0;
  ASSERT_EQ(getMetadataScalar<uint32_t>(db, "A::U32", u32), QV_STATUS_SUCCESS);
  EXPECT_EQ(u32, 0xDEADBEEFu);
  const QVIMetadataItem *text = nullptr;
  ASSERT_EQ(db.getItemByName("A::TEXT", text), QV_STATUS_SUCCESS);
  ASSERT_EQ(text->getDataType(), QVI_METADATA_ASCII);
  const char *const *texts = static_cast<const char *const *>(text->getVectorData(count));
  ASSERT_EQ(count, 2u);
  EXPECT_STREQ(texts[0], "north");
  EXPECT_STREQ(texts[1], "");
  float f32 = 0;
  ASSERT_EQ(getMetadataScalar<float>(db, "A::F32", f32), QV_STATUS_SUCCESS);
  EXPECT_EQ(f32, 1.5f);
  const QVIMetadataItem *f64 = nullptr;
  ASSERT_EQ(db.getItemByName("A::F64", f64), QV_STATUS_SUCCESS);
  uint32_t numDims = 0;
  const uint32_t *dims = nullptr;
  // The values come as one flat array beside the dimensions, so index 3 needs no row and column.
  // 1e300 is beyond the range of a float and shows that the values stay doubles.
  const double *doubles = static_cast<const double *>(f64->getArrayData(numDims, dims));
  ASSERT_EQ(numDims, 2u);
  EXPECT_EQ(doubles[0], -2.25);
  EXPECT_EQ(doubles[1], 1e300);
  EXPECT_EQ(doubles[3], 4.0);
  int8_t s8 = 0;
  ASSERT_EQ(getMetadataScalar<int8_t>(db, "A::S8", s8), QV_STATUS_SUCCESS);  // no dimensions: one value
  EXPECT_EQ(s8, -5);
  int16_t s16 = 0;
  ASSERT_EQ(getMetadataScalar<int16_t>(db, "A::S16", s16), QV_STATUS_SUCCESS);
  EXPECT_EQ(s16, -300);
  int32_t s32 = 0;
  ASSERT_EQ(getMetadataScalar<int32_t>(db, "A::S32", s32), QV_STATUS_SUCCESS);
  EXPECT_EQ(s32, -70000);
}

TEST(ClassicalMetadata, EndsAndReplacements) {
  QVIMetadataDatabase db;
  // This item is there before the read and is a double, so the record of the same name has to
  // replace an item of another type that the reader did not create.
  ASSERT_EQ(setMetadataScalar<double>(db, "A::OLD", 1.0), QV_STATUS_SUCCESS);
  // An empty name closes this block in place of an end record. IMAGE::SOM, with a dimension of 0
  // and no values, leaves no item, and the two A::TWICE records leave one, holding the later value
  // 2.
  const std::vector<uint8_t> block = ClassicalBlockWriter(0)
                                         .numeric<uint8_t>("IMAGE::SOM", ClassicalBlockWriter::UINT8, {}, {0})
                                         .numeric<uint32_t>("A::OLD", ClassicalBlockWriter::UINT32, {1}, {1})
                                         .numeric<uint32_t>("A::TWICE", ClassicalBlockWriter::UINT32, {1}, {1})
                                         .numeric<uint32_t>("A::TWICE", ClassicalBlockWriter::UINT32, {2}, {1})
                                         .emptyName()
                                         .data();
  ASSERT_EQ(readBlock(block, db), QV_STATUS_SUCCESS);
  EXPECT_EQ(namesOf(db), (std::vector<std::string>{"A::OLD", "A::TWICE"}));
  uint32_t value = 0;
  ASSERT_EQ(getMetadataScalar<uint32_t>(db, "A::OLD", value), QV_STATUS_SUCCESS);
  EXPECT_EQ(value, 1u);
  ASSERT_EQ(getMetadataScalar<uint32_t>(db, "A::TWICE", value), QV_STATUS_SUCCESS);
  EXPECT_EQ(value, 2u);

  QVIMetadataDatabase empty;
  EXPECT_EQ(readBlock(ClassicalBlockWriter(0).emptyName().data(), empty), QV_STATUS_SUCCESS);
  EXPECT_EQ(empty.getItemCount(), 0u);
  // The version is a signed number: 0xFFFF passes.
  EXPECT_EQ(readBlock(ClassicalBlockWriter(0xFFFF).emptyName().data(), empty), QV_STATUS_SUCCESS);
}

// A record whose value count disagrees with its dimensions is read past and not stored.
TEST(ClassicalMetadata, CountDimensionMismatchIsSkipped) {
  const std::vector<uint8_t> four(4 * 4, 0x11);
  QVIMetadataDatabase db;
  // The arguments of raw() are name, type, value count, number of dimensions, dimensions and value
  // bytes. A::FEW gives 1 value for 4 places, A::MANY 4 for 2, A::TEXTS 1 for 3. A::NONE gives 0,
  // although having no dimensions stands for one value. The dimensions of A::HUGE multiply to
  // 2^48, which would wrap to 0 in 32 bits, against a count of 2.
  const std::vector<uint8_t> block =
      ClassicalBlockWriter()
          .raw("A::FEW", ClassicalBlockWriter::UINT32, 1, 1, {4}, {0, 0, 0, 9})
          .raw("A::MANY", ClassicalBlockWriter::UINT32, 4, 1, {2}, four)
          .raw("A::NONE", ClassicalBlockWriter::FLOAT64, 0, 0, {}, {})
          .raw("A::HUGE", ClassicalBlockWriter::UINT8, 2, 3, {0x10000, 0x10000, 0x10000}, {1, 2})
          .raw("A::TEXTS", ClassicalBlockWriter::ASCII, 1, 1, {3}, {'x', 0})
          .numeric<uint32_t>("A::KEPT", ClassicalBlockWriter::UINT32, {5}, {1})
          .endRecord()
          .data();
  ASSERT_EQ(readBlock(block, db), QV_STATUS_SUCCESS);
  // The reader has to step over skipped values by their count, not by their dimensions; a wrong
  // step would put it inside a value and A::KEPT would not be found.
  EXPECT_EQ(namesOf(db), std::vector<std::string>{"A::KEPT"});
}

// Each row puts its broken bytes after a good record A. The read has to fail and A has to stay,
// since a failed read does not undo what it stored before.
TEST(ClassicalMetadata, MalformedBlocksKeepWhatWasStored) {
  using Bad = void (*)(ClassicalBlockWriter &);
  struct Row {
    const char *label;
    Bad bad;
  } rows[] = {
      {"no lead after a record", [](ClassicalBlockWriter &) {}},
      {"numDims 11", [](ClassicalBlockWriter &w) { w.raw("B", ClassicalBlockWriter::UINT8, 0, 11, {}, {}); }},
      {"numDims negative", [](ClassicalBlockWriter &w) { w.raw("B", ClassicalBlockWriter::UINT8, 0, -1, {}, {}); }},
      {"type 0", [](ClassicalBlockWriter &w) { w.raw("B", 0, 0, 0, {}, {}); }},
      {"type 4", [](ClassicalBlockWriter &w) { w.raw("B", 4, 0, 0, {}, {}); }},
      {"type 11", [](ClassicalBlockWriter &w) { w.raw("B", 11, 0, 0, {}, {}); }},
      {"short values",
       [](ClassicalBlockWriter &w) {
         // Two UINT16 values take 4 bytes and only 3 are there.
         w.raw("B", ClassicalBlockWriter::UINT16, 2, 1, {2}, {0, 1, 0});
       }},
      {"name without its end",
       [](ClassicalBlockWriter &w) {
         w.bytes({0, 0, 0, 0, 'B', 'C'});
       }},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    ClassicalBlockWriter writer;
    writer.numeric<uint8_t>("A", ClassicalBlockWriter::UINT8, {1}, {1});
    r.bad(writer);
    QVIMetadataDatabase db;
    EXPECT_EQ(readBlock(writer.data(), db), QV_STATUS_METADATA_READ_FAILED);
    EXPECT_EQ(namesOf(db), std::vector<std::string>{"A"});
  }
  QVIMetadataDatabase db;
  // Version 2 is refused before the records are read, so here A is not stored.
  EXPECT_EQ(
      readBlock(ClassicalBlockWriter(2).numeric<uint8_t>("A", ClassicalBlockWriter::UINT8, {1}, {1}).emptyName().data(),
                db),
      QV_STATUS_METADATA_READ_FAILED);
  EXPECT_EQ(db.getItemCount(), 0u);
}

// A good block cut at any length has to fail, even inside the end record, when all the items have
// been read. The full length is left out because it succeeds.
TEST(ClassicalMetadata, TruncationAtEveryByte) {
  const std::vector<uint8_t> block = ClassicalBlockWriter::everyType().endRecord().data();
  for (size_t length = 0; length < block.size(); ++length) {
    QVIMetadataDatabase db;
    const std::vector<uint8_t> cut(block.begin(), block.begin() + static_cast<long>(length));
    ASSERT_EQ(readBlock(cut, db), QV_STATUS_METADATA_READ_FAILED) << length;
  }
}

// The counts announce far more than the stream holds: 2^31 doubles are 16 GiB with 40 bytes behind
// them, a size that wraps to 0 in 32 bits. With the address sanitizer the 64 MB cap at the top
// makes an allocation sized by such a count fail the test; in other builds only the status and the
// empty database are checked.
TEST(ClassicalMetadata, HostileCountsAllocateNoMoreThanTheBlockHolds) {
  struct Row {
    const char *label;
    std::vector<uint8_t> block;
  } rows[] = {
      {"2^31 doubles",
       ClassicalBlockWriter()
           .raw("H", ClassicalBlockWriter::FLOAT64, 0x80000000u, 1, {0x80000000u}, std::vector<uint8_t>(40, 1))
           .data()},
      {"2^32-1 words",
       ClassicalBlockWriter().raw("H", ClassicalBlockWriter::UINT32, 0xFFFFFFFFu, 0, {}, {1, 2}).data()},
      {"2^32-1 texts", ClassicalBlockWriter()
                           .raw("H", ClassicalBlockWriter::ASCII, 0xFFFFFFFFu, 1, {0xFFFFFFFFu}, {'a', 0, 'b', 0})
                           .data()},
      {"count past dims overflow",
       ClassicalBlockWriter()
           .raw("H", ClassicalBlockWriter::SINT16, 0xFFFFFFFFu, 2, {0xFFFFFFFFu, 0xFFFFFFFFu}, {})
           .data()},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    QVIMetadataDatabase db;
    // Some of these counts also disagree with their dimensions. That alone would only skip the
    // record, but here the stream ends before the values can be read past.
    EXPECT_EQ(readBlock(r.block, db), QV_STATUS_METADATA_READ_FAILED);
    EXPECT_EQ(db.getItemCount(), 0u);
  }
}

TEST(BigEndianReader, ValuesArraysAndTexts) {
  std::unique_ptr<QVIOStreamInf> stream =
      streamOf({0x12, 0x34, 0xFF, 0xFE, 0x3F, 0xC0, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09});
  uint16_t u16 = 0;
  int16_t s16 = 0;
  float f32 = 0;
  uint64_t u64 = 0;
  // The calls share one stream and their order follows the bytes: 2 + 2 + 4 + 8 = 16 of 17. 0xFFFE
  // is -2 in two's complement, and 0x3FC00000 is 1.5 as a float.
  EXPECT_TRUE(readBigEndianUint16(*stream, u16));
  EXPECT_EQ(u16, 0x1234);
  EXPECT_TRUE(readBigEndianSint16(*stream, s16));
  EXPECT_EQ(s16, -2);
  EXPECT_TRUE(readBigEndianFloat32(*stream, f32));
  EXPECT_EQ(f32, 1.5f);
  EXPECT_TRUE(readBigEndianUint64(*stream, u64));
  EXPECT_EQ(u64, 0x0102030405060708ull);
  uint32_t u32 = 0;
  EXPECT_FALSE(readBigEndianUint32(*stream, u32));  // one byte left

  std::unique_ptr<QVIOStreamInf> words = streamOf({0, 1, 0, 2, 0, 3});
  // The arguments are a count of 3 and an element size of 2 bytes. The caller owns the result and
  // gives it back with std::free.
  std::unique_ptr<uint16_t, decltype(&std::free)> array(static_cast<uint16_t *>(readBigEndianArray(*words, 3, 2)),
                                                        &std::free);
  ASSERT_TRUE(array);
  EXPECT_EQ(array.get()[2], 3);
  std::unique_ptr<QVIOStreamInf> shortWords = streamOf({0, 1, 0});
  EXPECT_EQ(readBigEndianArray(*shortWords, 2, 2), nullptr);
  // A count of 0 still gives a pointer other than null, so it does not look like a failed read,
  // and it has to be freed as well.
  void *empty = readBigEndianArray(*shortWords, 0, 8);
  EXPECT_NE(empty, nullptr);
  std::free(empty);
  EXPECT_EQ(readBigEndianArray(*shortWords, 1, 3), nullptr);

  std::vector<uint8_t> longName(1500, 'n');
  longName.push_back(0);
  longName.push_back('z');
  std::unique_ptr<QVIOStreamInf> names = streamOf(longName);
  char *name = readNulTerminatedString(*names);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::strlen(name), 1500u);
  std::free(name);
  EXPECT_EQ(readNulTerminatedString(*names), nullptr);  // "z" has no terminator

  // Two texts use up the bytes through the second zero. The d left over has no terminator, so
  // asking for one more text answers null.
  std::unique_ptr<QVIOStreamInf> pair = streamOf({'a', 0, 'b', 'c', 0, 'd'});
  char **texts = readNulTerminatedStrings(*pair, 2);
  ASSERT_NE(texts, nullptr);
  EXPECT_STREQ(texts[1], "bc");
  freeNulTerminatedStrings(texts, 2);
  EXPECT_EQ(readNulTerminatedStrings(*pair, 1), nullptr);
}
