/*
 * Checks how TIFF directories and GeoTIFF keys survive each change of form: bytes in a memory
 * stream, a sorted entry list, a key list, libgeotiff's own view of the tags, and metadata items.
 * Most tests build a directory or a metadata database with the helpers, push it one way, and then
 * read it back or compare it with hand-computed values. A second group feeds malformed bytes and
 * key layouts and pins down which status each one yields. The tests share no fixture, but the GDAL
 * data path is process-wide state, so the test that clears it has to set it again before it ends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GdalTestData.h"
#include "QVByteOrder.h"
#include "QVGeoKeyList.h"
#include "QVGeoTiffHandle.h"
#include "QVGeoTiffTagMethods.h"
#include "QVIGeoCoord.h"
#include "QVIGeoMetadata.h"
#include "QVIMetadataDatabase.h"
#include "QVIODynamicMemStream.h"
#include "QVIOStreamUtils.h"
#include "QVTiffDirectory.h"
#include "geo_normalize.h"
#include "xtiffio.h"

using namespace Quovane;

namespace {

// Hands the caller an owned stream, rewound to the start so that a reader meets the first byte.
// The write is skipped for an empty vector, whose data pointer may be null.
std::unique_ptr<QVIODynamicMemStream> memoryWith(const std::vector<uint8_t> &bytes) {
  std::unique_ptr<QVIODynamicMemStream> stream(QVIOStreamUtils::newMemoryStream());
  if (!bytes.empty()) stream->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream->seek(0, QV_SEEK_FROM_START);
  return stream;
}

// Reads the whole stream from its start whatever its position was, and so moves that position. A
// test that cares where a writer stopped must compare with the size afterwards or call tell() on
// its own terms.
std::vector<uint8_t> contents(QVIOStreamInf &stream) {
  const int64_t size = QVIOStreamUtils::getSize(stream);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  stream.seek(0, QV_SEEK_FROM_START);
  if (size > 0) stream.read(bytes.data(), static_cast<uint32_t>(size));
  return bytes;
}

// Builds TIFF bytes field by field in either byte order, for well-formed and hostile files alike.
class TiffBytes {
 public:
  // The byte order is fixed here and holds for each later number, while raw() bytes go out as
  // given. That lets a case mix a wrong order mark with consistent numbers.
  explicit TiffBytes(bool big) : big_(big) {}
  TiffBytes &raw(std::initializer_list<uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes);
    return *this;
  }
  // The high byte comes first in big order: 42 becomes 00 2A there and 2A 00 in little order.
  TiffBytes &u16(uint16_t v) { return big_ ? raw({uint8_t(v >> 8), uint8_t(v)}) : raw({uint8_t(v), uint8_t(v >> 8)}); }
  TiffBytes &u32(uint32_t v) {
    // Both the order of the halves and the order inside each half must flip, so 8 becomes 00 00 00
    // 08 or 08 00 00 00.
    return big_ ? u16(uint16_t(v >> 16)).u16(uint16_t(v)) : u16(uint16_t(v)).u16(uint16_t(v >> 16));
  }
  // Writes the eight header bytes: order mark, 42 and the directory's offset. Passing 8 therefore
  // places the directory directly behind the header.
  TiffBytes &header(uint32_t directory) {
    return raw(big_ ? std::initializer_list<uint8_t>{'M', 'M'} : std::initializer_list<uint8_t>{'I', 'I'})
        .u16(42)
        .u32(directory);
  }
  // Writes the twelve bytes of one field. The last four always go out as one 32-bit number, so a
  // SHORT held inline lands in the leading two bytes only in little order; in big order the same
  // call would put it in the trailing two.
  TiffBytes &entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    return u16(tag).u16(type).u32(count).u32(value);
  }
  const std::vector<uint8_t> &bytes() const { return bytes_; }

 private:
  bool big_;
  std::vector<uint8_t> bytes_;
};

// Mixes values that fit the four-byte slot of a field (one SHORT, one LONG, two BYTEs) with values
// that must be stored elsewhere and reached by offset, such as three SSHORTs at 6 bytes or three
// DOUBLEs at 24. Tag 40000 goes in before the lower ASCII tag, so the insertion order is not the
// tag order.
QVTiffDirectory sampleDirectory() {
  QVTiffDirectory directory;
  EXPECT_EQ(directory.addShort(256, 640), QV_STATUS_SUCCESS);
  EXPECT_EQ(directory.addLong(273, 123456789), QV_STATUS_SUCCESS);
  EXPECT_EQ(directory.addRational(282, 3.0), QV_STATUS_SUCCESS);
  const double scale[3] = {2.5, -0.125, 0};
  EXPECT_EQ(directory.insert(QV_TIFFTAG_MODEL_PIXEL_SCALE, QV_TIFF_DOUBLE, 3, scale), QV_STATUS_SUCCESS);
  const int16_t signedShorts[3] = {-1, 300, -32768};
  EXPECT_EQ(directory.insert(40000, QV_TIFF_SSHORT, 3, signedShorts), QV_STATUS_SUCCESS);
  // The count of 6 includes the closing NUL of the five letters.
  EXPECT_EQ(directory.insert(QV_TIFFTAG_GEO_ASCII_PARAMS, QV_TIFF_ASCII, 6, "WGS84"), QV_STATUS_SUCCESS);
  const uint8_t two[2] = {7, 9};
  EXPECT_EQ(directory.insert(40001, QV_TIFF_BYTE, 2, two), QV_STATUS_SUCCESS);
  return directory;
}

// Compares entries by position, so a difference in order fails as well as one in content. The
// value bytes are compared raw, which means a directory read from an "MM" file must already hold
// them in the same order as one built in memory.
void expectSameEntries(const QVTiffDirectory &a, const QVTiffDirectory &b) {
  // A fatal failure leaves only this helper, but it keeps the loop from asking b for an entry it
  // does not have.
  ASSERT_EQ(a.getEntryCount(), b.getEntryCount());
  for (uint16_t i = 0; i < a.getEntryCount(); ++i) {
    const QVTiffEntry *x = a.getEntry(i);
    const QVTiffEntry *y = b.getEntry(i);
    EXPECT_EQ(x->tag, y->tag);
    EXPECT_EQ(x->type, y->type);
    EXPECT_EQ(x->count, y->count);
    EXPECT_EQ(x->values, y->values) << x->tag;
  }
}

}  // namespace

TEST(TiffHelpers, AnswersAndPointerSteps) {
  // Expects a little-endian host, so the test fails if it is run on a big-endian machine.
  EXPECT_EQ(tiffHostIsLittleEndian(), 1);
  EXPECT_EQ(tiffDirectoriesPerFile(), 1);
  const uint8_t block[40] = {};
  // A LONG field is 4 bytes; count RATIONAL values are count pairs of LONGs.
  const struct {
    uint32_t pairs;
    ptrdiff_t step;
  } cases[] = {{0, 0}, {1, 8}, {3, 24}, {5, 40}};
  // The pointer difference is in bytes because the block is an array of uint8_t.
  EXPECT_EQ(stepOverField4(block) - block, 4);
  // Three pairs step over 3 x 2 x 4 = 24 bytes. Five pairs reach 40, exactly the end of the block,
  // which is still a valid pointer to form.
  for (const auto &c : cases) EXPECT_EQ(stepOverIntegerPairs(block, c.pairs) - block, c.step) << c.pairs;
}

TEST(TiffDirectory, RoundTripsInBothByteOrders) {
  QVTiffDirectory original = sampleDirectory();
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "MM" : "II");
    auto stream = memoryWith({});
    // The same directory object is written in both passes, so writing must leave its entries
    // unchanged for the second pass and for the comparisons.
    ASSERT_EQ(original.write(*stream, big), QV_STATUS_SUCCESS);
    const std::vector<uint8_t> bytes = contents(*stream);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[0], big ? 'M' : 'I');
    // One of the two bytes is 42 and the other 0, and which is which depends on the byte order.
    // Or-ing them gives 42 in either case.
    EXPECT_EQ(bytes[2] | bytes[3], 42);
    QVTiffDirectory read;
    auto in = memoryWith(bytes);
    ASSERT_EQ(read.read(*in), QV_STATUS_SUCCESS);
    expectSameEntries(original, read);
    // An "MM" file read and written again as "II" holds the same values.
    auto again = memoryWith({});
    ASSERT_EQ(read.write(*again, false), QV_STATUS_SUCCESS);
    QVTiffDirectory reread;
    auto in2 = memoryWith(contents(*again));
    ASSERT_EQ(reread.read(*in2), QV_STATUS_SUCCESS);
    expectSameEntries(original, reread);
  }
  EXPECT_TRUE(original.hasGeoTiffTags());
  EXPECT_FALSE(QVTiffDirectory().hasGeoTiffTags());
}

// Inserts a high tag, then tag 100, then the high tag again. The second insert must replace both
// count and values rather than add a third entry, and tag 100 must come first because entries are
// kept in ascending tag order.
TEST(TiffDirectory, InsertReplacesTheSameTag) {
  QVTiffDirectory directory;
  const double first[2] = {1, 2};
  const double second[1] = {3};
  ASSERT_EQ(directory.insert(QV_TIFFTAG_GEO_DOUBLE_PARAMS, QV_TIFF_DOUBLE, 2, first), QV_STATUS_SUCCESS);
  ASSERT_EQ(directory.addShort(100, 1), QV_STATUS_SUCCESS);
  ASSERT_EQ(directory.insert(QV_TIFFTAG_GEO_DOUBLE_PARAMS, QV_TIFF_DOUBLE, 1, second), QV_STATUS_SUCCESS);
  EXPECT_EQ(directory.getEntryCount(), 2);
  EXPECT_EQ(directory.getEntry(0)->tag, 100);
  const QVTiffEntry *kept = directory.find(QV_TIFFTAG_GEO_DOUBLE_PARAMS);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->count, 1u);
  EXPECT_EQ(kept->valueAt<double>(0), 3.0);
  // Two LONGs need 8 bytes but only 4 are supplied, so an entry whose count, type and byte size
  // disagree must be turned down.
  QVTiffEntry inconsistent;
  inconsistent.tag = 5;
  inconsistent.type = QV_TIFF_LONG;
  inconsistent.count = 2;
  inconsistent.values.resize(4);
  EXPECT_EQ(directory.insert(inconsistent), QV_STATUS_FAILURE);
}

// Denominators are powers of eight: 1.0 is stored over 2^30 = 8^10, while 3.0 uses 2^27 = 8^9, as
// 402653184 / 134217728. A RATIONAL is unsigned, so -3.0 keeps only its magnitude. A value above
// the 32-bit range, such as 1e12, is held at the largest numerator over 1, and zero is 0 / 1.
TEST(TiffDirectory, RationalsScaleByEight) {
  const struct {
    double value;
    uint32_t numerator;
    uint32_t denominator;
  } cases[] = {{1.0, 1u << 30, 1u << 30},      {3.0, 402653184u, 134217728u}, {0.5, 1u << 29, 1u << 30}, {0.0, 0, 1},
               {-3.0, 402653184u, 134217728u}, {1e12, UINT32_MAX, 1}};
  for (const auto &c : cases) {
    QVTiffDirectory directory;
    ASSERT_EQ(directory.addRational(282, c.value), QV_STATUS_SUCCESS);
    const QVTiffEntry *entry = directory.find(282);
    EXPECT_EQ(entry->valueAt<uint32_t>(0), c.numerator) << c.value;
    EXPECT_EQ(entry->valueAt<uint32_t>(1), c.denominator) << c.value;
  }
}

// Separates two outcomes: a header that is complete but wrong gives the general failure, while a
// header, directory or value that reaches beyond the available bytes gives the read failure.
TEST(TiffDirectory, HostileFilesAreRefused) {
  const struct {
    const char *what;
    // Each byte list is tuned to one check. With count 0x20000001 and 8-byte values the size is
    // 0x100000008, which cut to 32 bits would be 8 and would fit the 26-byte file. In the overlap
    // case each 24-byte value at offset 8 fits the 50-byte file, but the three together claim 72
    // bytes, more than the file holds.
    std::vector<uint8_t> bytes;
    QVStatusCode status;
  } cases[] = {
      {"mixed byte order", {'I', 'M', 42, 0, 8, 0, 0, 0}, QV_STATUS_FAILURE},
      {"not 42", TiffBytes(false).raw({'I', 'I'}).u16(43).u32(8).bytes(), QV_STATUS_FAILURE},
      {"short header", {'I', 'I', 42}, QV_STATUS_TIFF_READ_FAILED},
      {"directory past the end", TiffBytes(false).header(4000).bytes(), QV_STATUS_TIFF_READ_FAILED},
      {"truncated entry", TiffBytes(true).header(8).u16(2).entry(256, 3, 1, 0).u16(257).bytes(),
       QV_STATUS_TIFF_READ_FAILED},
      {"count x size wraps 32 bits", TiffBytes(false).header(8).u16(1).entry(33550, 12, 0x20000001u, 8).u32(0).bytes(),
       QV_STATUS_TIFF_READ_FAILED},
      {"value past the end", TiffBytes(false).header(8).u16(1).entry(33550, 12, 3, 100).u32(0).bytes(),
       QV_STATUS_TIFF_READ_FAILED},
      {"values overlapping beyond the file's size",
       TiffBytes(false)
           .header(8)
           .u16(3)
           .entry(33550, 12, 3, 8)
           .entry(33922, 12, 3, 8)
           .entry(34264, 12, 3, 8)
           .u32(0)
           .bytes(),
       QV_STATUS_TIFF_READ_FAILED},
  };
  for (const auto &c : cases) {
    // A fresh directory for each case keeps entries from one failed read out of the next.
    QVTiffDirectory directory;
    auto stream = memoryWith(c.bytes);
    EXPECT_EQ(directory.read(*stream), c.status) << c.what;
  }
  // Fields of a type TIFF does not define are skipped.
  QVTiffDirectory directory;
  // Type 99 has no known value size, so its count of 1000 cannot be checked against the file. The
  // field is passed over and the neighbouring SHORT, 77 in the low bytes of its slot, still
  // arrives.
  auto stream =
      memoryWith(TiffBytes(false).header(8).u16(2).entry(256, 3, 1, 77).entry(300, 99, 1000, 0).u32(0).bytes());
  ASSERT_EQ(directory.read(*stream), QV_STATUS_SUCCESS);
  EXPECT_EQ(directory.getEntryCount(), 1);
  EXPECT_EQ(directory.find(256)->valueAt<uint16_t>(0), 77);
}

namespace {

// The value is copied in the host's byte order, the form in which keys are compared in these
// tests.
QVGeoKey shortKey(uint16_t id, uint16_t value) {
  QVGeoKey key;
  key.id = id;
  key.type = QV_TIFF_SHORT;
  key.count = 1;
  key.values.resize(2);
  memcpy(key.values.data(), &value, 2);
  return key;
}

// The count covers the closing NUL, so "a" gives a count of 2 and the bytes 'a', 0. The "|" that
// ends a text inside the ASCII tag is not part of the key.
QVGeoKey asciiKey(uint16_t id, const std::string &text) {
  QVGeoKey key;
  key.id = id;
  key.type = QV_TIFF_ASCII;
  key.count = static_cast<uint16_t>(text.size() + 1);
  key.values.assign(text.begin(), text.end());
  key.values.push_back(0);
  return key;
}

// The count is the number of doubles, not of bytes: {298.25, 7.0} has a count of 2 and 16 value
// bytes.
QVGeoKey doubleKey(uint16_t id, std::vector<double> values) {
  QVGeoKey key;
  key.id = id;
  key.type = QV_TIFF_DOUBLE;
  key.count = static_cast<uint16_t>(values.size());
  key.values.resize(values.size() * 8);
  memcpy(key.values.data(), values.data(), key.values.size());
  return key;
}

// Expects an entry of type SHORT, because it reads count values of two bytes each without looking
// at the type.
std::vector<uint16_t> shorts(const QVTiffEntry &entry) {
  std::vector<uint16_t> out(entry.count);
  for (uint32_t i = 0; i < entry.count; ++i) out[i] = entry.valueAt<uint16_t>(i);
  return out;
}

// A directory whose key tags hold the given values.
QVTiffDirectory keyDirectory(const std::vector<uint16_t> &fields, const std::vector<double> &doubles = {},
                             const std::string &text = {}) {
  QVTiffDirectory directory;
  // The fields go in exactly as given, so a case can announce more keys than it stores or point
  // outside the other tags.
  EXPECT_EQ(directory.insert(QV_TIFFTAG_GEO_KEY_DIRECTORY, QV_TIFF_SHORT, static_cast<uint32_t>(fields.size()),
                             fields.data()),
            QV_STATUS_SUCCESS);
  if (!doubles.empty()) {
    directory.insert(QV_TIFFTAG_GEO_DOUBLE_PARAMS, QV_TIFF_DOUBLE, static_cast<uint32_t>(doubles.size()),
                     doubles.data());
  }
  if (!text.empty()) {
    // The added NUL makes "abc|" a tag of five bytes, which matters to the cases that measure a
    // key's range against the tag.
    directory.insert(QV_TIFFTAG_GEO_ASCII_PARAMS, QV_TIFF_ASCII, static_cast<uint32_t>(text.size() + 1), text.c_str());
  }
  return directory;
}

}  // namespace

// Keys are inserted out of order and 1024 twice, so seven inserts must leave six keys, sorted by
// id, with the later value of 1024.
TEST(GeoKeyList, WritesTheKeyDirectoryLayout) {
  QVGeoKeyList keys;
  ASSERT_EQ(keys.insert(asciiKey(3073, "bb")), QV_STATUS_SUCCESS);
  ASSERT_EQ(keys.insert(asciiKey(1026, "a")), QV_STATUS_SUCCESS);
  ASSERT_EQ(keys.insert(asciiKey(2049, "ccc")), QV_STATUS_SUCCESS);
  ASSERT_EQ(keys.insert(shortKey(1024, 1)), QV_STATUS_SUCCESS);
  ASSERT_EQ(keys.insert(doubleKey(2057, {6378137.0})), QV_STATUS_SUCCESS);
  ASSERT_EQ(keys.insert(doubleKey(2059, {298.25, 7.0})), QV_STATUS_SUCCESS);
  ASSERT_EQ(keys.insert(shortKey(1024, 2)), QV_STATUS_SUCCESS);
  EXPECT_EQ(keys.getKeyCount(), 6);
  QVTiffDirectory directory;
  ASSERT_EQ(keys.writeToDirectory(directory), QV_STATUS_SUCCESS);

  // The first four numbers are the header, ending in the key count 6. Each key then takes four:
  // id, location, count and value or offset. Location 0 means the value stands in the entry
  // itself. "a|" takes 2 bytes at offset 0, "ccc|" 4 at offset 2 and "bb|" 3 at offset 6; the
  // doubles sit at indexes 0 and 1, counted in doubles and not in bytes.
  const std::vector<uint16_t> expected = {1,    1,     0, 6,                     //
                                          1024, 0,     1, 2, 1026, 34737, 2, 0,  //
                                          2049, 34737, 4, 2, 2057, 34736, 1, 0,  //
                                          2059, 34736, 2, 1, 3073, 34737, 3, 6};
  EXPECT_EQ(shorts(*directory.find(QV_TIFFTAG_GEO_KEY_DIRECTORY)), expected);
  const QVTiffEntry *text = directory.find(QV_TIFFTAG_GEO_ASCII_PARAMS);
  ASSERT_NE(text, nullptr);
  // The explicit length of 10 keeps the final NUL in the comparison: nine characters of text with
  // separators, then the terminator.
  EXPECT_EQ(std::string(text->values.begin(), text->values.end()), std::string("a|ccc|bb|\0", 10));
  const QVTiffEntry *doubles = directory.find(QV_TIFFTAG_GEO_DOUBLE_PARAMS);
  ASSERT_NE(doubles, nullptr);
  EXPECT_EQ(doubles->count, 3u);
  EXPECT_EQ(doubles->valueAt<double>(2), 7.0);

  QVGeoKeyList back;
  ASSERT_EQ(back.readFromDirectory(directory), QV_STATUS_SUCCESS);
  ASSERT_EQ(back.getKeyCount(), 6);
  // Reading turns the "|" at the end of the stored range back into a NUL, which is what lets the
  // value be used as a C string.
  EXPECT_STREQ(reinterpret_cast<const char *>(back.find(2049)->values.data()), "ccc");
  EXPECT_EQ(back.find(2059)->values, doubleKey(2059, {298.25, 7.0}).values);
  EXPECT_EQ(back.find(1024)->values, shortKey(1024, 2).values);
}

TEST(GeoKeyList, HostileKeyDirectories) {
  {
    SCOPED_TRACE("fewer than four values hold no header");
    QVGeoKeyList keys;
    // A key directory too short for its header counts as holding no keys, not as an error.
    EXPECT_EQ(keys.readFromDirectory(keyDirectory({1, 1})), QV_STATUS_SUCCESS);
    EXPECT_EQ(keys.getKeyCount(), 0);
  }
  {
    SCOPED_TRACE("more keys announced than stored; an inline key with a count of 5");
    QVGeoKeyList keys;
    // Forty keys are announced but only four numbers follow the header, so reading stops after one
    // key. An inline value has room for a single SHORT, so the count of 5 becomes 1 and the key
    // holds two bytes.
    EXPECT_EQ(keys.readFromDirectory(keyDirectory({1, 1, 0, 40, 1024, 0, 5, 2})), QV_STATUS_SUCCESS);
    ASSERT_EQ(keys.getKeyCount(), 1);
    EXPECT_EQ(keys.getKey(0)->count, 1);
    EXPECT_EQ(keys.getKey(0)->values.size(), 2u);
  }
  {
    SCOPED_TRACE("an ASCII key of no bytes is the empty text");
    QVGeoKeyList keys;
    // Even a count of 0 must leave one NUL in the key, so that its bytes can still be read as a
    // string.
    EXPECT_EQ(keys.readFromDirectory(keyDirectory({1, 1, 0, 1, 1026, 34737, 0, 0}, {}, "abc|")), QV_STATUS_SUCCESS);
    ASSERT_EQ(keys.getKeyCount(), 1);
    EXPECT_EQ(keys.getKey(0)->values, std::vector<uint8_t>{0});
  }
  const struct {
    const char *what;
    QVTiffDirectory directory;
  } refused[] = {
      {"double values past the tag", keyDirectory({1, 1, 0, 1, 2057, 34736, 2, 1}, {1.0, 2.0})},
      {"text past the tag", keyDirectory({1, 1, 0, 1, 1026, 34737, 9, 0}, {}, "abc|")},
      {"double tag absent", keyDirectory({1, 1, 0, 1, 2057, 34736, 1, 0})},
      {"unknown location", keyDirectory({1, 1, 0, 1, 2057, 33550, 1, 0})},
  };
  // Each location is checked against the tag it names. Two doubles from index 1 would end at 3 in
  // a tag of 2, and nine characters do not fit the five bytes of "abc|" with its NUL. A missing
  // tag and a tag that holds no key values fail in the same way.
  for (const auto &c : refused) {
    QVGeoKeyList keys;
    EXPECT_EQ(keys.readFromDirectory(c.directory), QV_STATUS_FAILURE) << c.what;
  }
}

TEST(GeoTiffMethods, TypesFollowLibgeotiff) {
  QVTiffDirectory directory;
  const struct {
    uint16_t tag;
    tagtype_t type;
  } cases[] = {{33550, TYPE_DOUBLE}, {33922, TYPE_DOUBLE}, {34264, TYPE_DOUBLE}, {34736, TYPE_DOUBLE},
               {34735, TYPE_SHORT},  {34737, TYPE_ASCII},  {256, TYPE_UNKNOWN},  {33920, TYPE_UNKNOWN}};
  for (const auto &c : cases) EXPECT_EQ(tiffTagType(directory, c.tag), c.type) << c.tag;
  int count = 0;
  void *values = nullptr;
  // Zero means that nothing was found; libgeotiff's convention here is a truth value, unlike the
  // status codes used elsewhere.
  EXPECT_EQ(tiffTagGet(directory, 34735, &count, &values), 0);
  const double one = 1.0;
  // Tag 256 has no type in the table above, so its values could not be sized and the call must
  // refuse to store them.
  EXPECT_EQ(tiffTagSet(directory, 256, 1, const_cast<double *>(&one)), 0);
  // A tag stored with another type than libgeotiff reads it as counts as absent.
  const uint32_t longs[4] = {1, 1, 0, 0};
  directory.insert(34735, QV_TIFF_LONG, 4, longs);
  EXPECT_EQ(tiffTagGet(directory, 34735, &count, &values), 0);
}

TEST(GeoTiffMethods, LibgeotiffReadsAndWritesOurDirectory) {
  QVGeoKeyList keys;
  ASSERT_EQ(keys.insert(shortKey(1024, 1)), QV_STATUS_SUCCESS);
  ASSERT_EQ(keys.insert(shortKey(3072, 32617)), QV_STATUS_SUCCESS);
  ASSERT_EQ(keys.insert(asciiKey(3073, "UTM 17 N")), QV_STATUS_SUCCESS);
  ASSERT_EQ(keys.insert(doubleKey(2057, {6378206.4})), QV_STATUS_SUCCESS);
  QVTiffDirectory directory;
  ASSERT_EQ(keys.writeToDirectory(directory), QV_STATUS_SUCCESS);

  QVGdalMessages messages;
  // The handle works on this directory itself, so what libgeotiff writes later shows up in it.
  QVGeoTiffHandle geoTiff(directory, messages);
  GTIF *handle = geoTiff.get();
  ASSERT_NE(handle, nullptr);
  uint16_t model = 0;
  uint16_t pcs = 0;
  // GTIFKeyGet returns the number of values it delivered, so 1 is success for a single number. For
  // text the result is only checked to be above 0.
  EXPECT_EQ(GTIFKeyGet(handle, GTModelTypeGeoKey, &model, 0, 1), 1);
  EXPECT_EQ(model, 1);
  EXPECT_EQ(GTIFKeyGet(handle, ProjectedCSTypeGeoKey, &pcs, 0, 1), 1);
  EXPECT_EQ(pcs, 32617);
  char citation[32] = {};
  EXPECT_GT(GTIFKeyGet(handle, PCSCitationGeoKey, citation, 0, sizeof citation), 0);
  EXPECT_STREQ(citation, "UTM 17 N");
  double axis = 0;
  EXPECT_EQ(GTIFKeyGet(handle, GeogSemiMajorAxisGeoKey, &axis, 0, 1), 1);
  EXPECT_EQ(axis, 6378206.4);

  // Setting a key changes only libgeotiff's own copy. The directory receives the change when
  // GTIFWriteKeys runs, so that call must come before the keys are read back.
  ASSERT_EQ(GTIFKeySet(handle, ProjectedCSTypeGeoKey, TYPE_SHORT, 1, 26917), 1);
  // For text libgeotiff measures the string itself, which is why the count passed is 0.
  ASSERT_EQ(GTIFKeySet(handle, GeogCitationGeoKey, TYPE_ASCII, 0, "NAD83"), 1);
  ASSERT_EQ(GTIFWriteKeys(handle), 1);

  QVGeoKeyList back;
  ASSERT_EQ(back.readFromDirectory(directory), QV_STATUS_SUCCESS);
  EXPECT_EQ(back.find(3072)->values, shortKey(3072, 26917).values);
  ASSERT_NE(back.find(GeogCitationGeoKey), nullptr);
  EXPECT_STREQ(reinterpret_cast<const char *>(back.find(GeogCitationGeoKey)->values.data()), "NAD83");
  // A key that was not touched must survive the rewrite, even though the new citation shares the
  // ASCII tag with it and may shift its offset.
  EXPECT_STREQ(reinterpret_cast<const char *>(back.find(3073)->values.data()), "UTM 17 N");
}

// A handle's definition lookups ask PROJ through a context of the handle's own, whose reports go to the
// messages the handle was given.
TEST(GeoTiffMethods, WhatPROJSaysOfAHandleGoesToItsMessages) {
  QVGeoKeyList keys;
  ASSERT_EQ(keys.insert(shortKey(1024, 1)), QV_STATUS_SUCCESS);
  // The code 12345 stands for no known projected system, so the lookup has something to report.
  ASSERT_EQ(keys.insert(shortKey(3072, 12345)), QV_STATUS_SUCCESS);
  QVTiffDirectory directory;
  ASSERT_EQ(keys.writeToDirectory(directory), QV_STATUS_SUCCESS);
  // Declared outside the inner block so that it outlives the handle that reports to it.
  QVGdalMessages messages;
  // Capturing starts before the handle exists and ends after it is destroyed, so output from its
  // creation or teardown would be caught too.
  testing::internal::CaptureStderr();
  {
    QVGeoTiffHandle handle(directory, messages);
    ASSERT_NE(handle.get(), nullptr);
    GTIFDefn *definition = GTIFAllocDefn();
    // The result is ignored on purpose of the test: only where the report ends up is checked.
    GTIFGetDefn(handle.get(), definition);
    GTIFFreeDefn(definition);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(messages.getText().find("crs not found"), std::string::npos) << messages.getText();
}

namespace {

// Gives null both for a missing item and for one that is not text, so a string comparison fails
// instead of reading other data as a pointer. The text is not copied, so the database has to stay
// alive while it is used.
const char *textOf(const QVIMetadataDatabase &database, const char *name) {
  const QVIMetadataItem *item = nullptr;
  if (database.getItemByName(name, item) != QV_STATUS_SUCCESS || item->getDataType() != QVI_METADATA_ASCII) {
    return nullptr;
  }
  uint32_t numDims = 0;
  const uint32_t *dims = nullptr;
  // The array of an ASCII item holds char pointers, so its first element is the text itself.
  return *static_cast<const char *const *>(item->getArrayData(numDims, dims));
}

void addItem(QVIMetadataDatabase &database, const QVIMetadataItem &item) {
  ASSERT_EQ(database.addItem(item), QV_STATUS_SUCCESS);
}

// Key items as a file's metadata carries them.
QVIMetadataDatabase keyItems() {
  QVIMetadataDatabase database;
  const uint16_t model = 1;
  const uint16_t raster = 1;
  const double axes[2] = {6378206.4, 6356583.8};
  const char *citation = "UTM 17 N";
  // The number between the prefix and the optional name decides the key; the next item leaves the
  // name out and must still be taken as key 1025.
  addItem(database, QVIMetadataItem("GEOTIFF_NUM::1024::GTModelTypeGeoKey", QVI_METADATA_UINT16, &model));
  addItem(database, QVIMetadataItem("GEOTIFF_NUM::1025", QVI_METADATA_UINT16, &raster));
  addItem(database, QVIMetadataItem("GEOTIFF_NUM::2057::GeogSemiMajorAxisGeoKey", QVI_METADATA_FLOAT64, axes, 2));
  // This older form carries only a name, from which key 3073 has to be found.
  addItem(database, QVIMetadataItem("GEO::PCSCitationGeoKey", QVI_METADATA_ASCII, &citation));
  const uint16_t ignored = 5;
  // Neither 70000, which exceeds 16 bits, nor "x12" gives a key id. Of the seven items only four
  // become keys.
  addItem(database, QVIMetadataItem("GEOTIFF_NUM::70000", QVI_METADATA_UINT16, &ignored));
  addItem(database, QVIMetadataItem("GEOTIFF_NUM::x12", QVI_METADATA_UINT16, &ignored));
  addItem(database, QVIMetadataItem("IMAGE::INPUT_NAME", QVI_METADATA_ASCII, &citation));
  return database;
}

}  // namespace

TEST(GeoTiffMetadata, KeyItemsMoveThroughTheDirectory) {
  const QVIMetadataDatabase source = keyItems();
  EXPECT_TRUE(QVIGeoMetadata::hasGeoTiffKeys(source));
  QVTiffDirectory directory;
  ASSERT_EQ(QVIGeoMetadata::metadataToKeys(source, directory), QV_STATUS_SUCCESS);
  QVGeoKeyList keys;
  ASSERT_EQ(keys.readFromDirectory(directory), QV_STATUS_SUCCESS);
  ASSERT_EQ(keys.getKeyCount(), 4);
  EXPECT_NE(keys.find(3073), nullptr);
  EXPECT_EQ(keys.find(2057)->count, 2);

  QVIMetadataDatabase back;
  ASSERT_EQ(QVIGeoMetadata::keysToMetadata(directory, back), QV_STATUS_SUCCESS);
  const QVIMetadataItem *item = nullptr;
  ASSERT_EQ(back.getItemByName("GEOTIFF_NUM::1025::GTRasterTypeGeoKey", item), QV_STATUS_SUCCESS);
  EXPECT_EQ(item->getDataType(), QVI_METADATA_UINT16);
  EXPECT_STREQ(textOf(back, "GEOTIFF_CHAR::GTRasterTypeGeoKey"), "RasterPixelIsArea");
  EXPECT_STREQ(textOf(back, "GEOTIFF_CHAR::GTModelTypeGeoKey"), "ModelTypeProjected");
  EXPECT_STREQ(textOf(back, "GEOTIFF_NUM::3073::PCSCitationGeoKey"), "UTM 17 N");
  ASSERT_EQ(back.getItemByName("GEOTIFF_NUM::2057::GeogSemiMajorAxisGeoKey", item), QV_STATUS_SUCCESS);
  EXPECT_EQ(item->getNumElements(), 2u);
  // Four numbered items plus a readable GEOTIFF_CHAR twin for each of the raster and model type
  // keys make six.
  EXPECT_EQ(back.getItemCount(), 6u);

  // Keys written back over the same names replace the items.
  ASSERT_EQ(QVIGeoMetadata::keysToMetadata(directory, back), QV_STATUS_SUCCESS);
  EXPECT_EQ(back.getItemCount(), 6u);
  ASSERT_EQ(QVIGeoMetadata::removeGeoTiffKeys(back), QV_STATUS_SUCCESS);
  EXPECT_EQ(back.getItemCount(), 0u);
  QVIMetadataDatabase kept = keyItems();
  ASSERT_EQ(QVIGeoMetadata::removeAllGeoMetadata(kept), QV_STATUS_SUCCESS);
  // The older citation is still present here, so by itself it does not count as a GeoTIFF key.
  EXPECT_FALSE(QVIGeoMetadata::hasGeoTiffKeys(kept));
  EXPECT_EQ(kept.getItemCount(), 2u);  // the legacy citation and the input name
}

TEST(GeoTiffMetadata, ItemsOfOtherTypesAreRefused) {
  QVIMetadataDatabase database;
  // A signed value is of no type a key can hold. The whole conversion fails rather than dropping
  // the item.
  const int16_t value = -3;
  addItem(database, QVIMetadataItem("GEOTIFF_NUM::1024", QVI_METADATA_SINT16, &value));
  QVTiffDirectory directory;
  EXPECT_EQ(QVIGeoMetadata::metadataToKeys(database, directory), QV_STATUS_FAILURE);
  auto stream = memoryWith({});
  EXPECT_EQ(QVIGeoMetadata::metadataToTiffDirectory(database, *stream), QV_STATUS_FAILURE);
  // On failure the stream must stay empty, with no header or partial directory left in it.
  EXPECT_EQ(QVIOStreamUtils::getSize(*stream), 0);
}

// The source calls itself projected and has a citation but no code for a projected system, so
// there is nothing to build WKT from.
TEST(GeoTiffMetadata, NoDefinitionBecomesWkt) {
  const QVIMetadataDatabase source = keyItems();
  // Starts as a non-null dummy that must never be dereferenced or freed, to show that a failing
  // call resets the caller's pointer to null.
  char *wkt = reinterpret_cast<char *>(1);
  EXPECT_EQ(QVIGeoMetadata::geoTiffMetadataToWkt(source, &wkt), QV_STATUS_FAILURE);
  EXPECT_EQ(wkt, nullptr);
  EXPECT_EQ(QVIGeoMetadata::geoTiffMetadataToWkt(QVIMetadataDatabase(), &wkt), QV_STATUS_FAILURE);

  QVTiffDirectory directory;
  ASSERT_EQ(QVIGeoMetadata::metadataToKeys(source, directory), QV_STATUS_SUCCESS);
  const std::vector<uint8_t> before = directory.find(QV_TIFFTAG_GEO_KEY_DIRECTORY)->values;
  // A local system has no GeoTIFF keys to express it. The call still succeeds, and it must leave
  // the existing keys byte for byte as they were.
  EXPECT_EQ(QVIGeoMetadata::wktToKeys("LOCAL_CS[\"x\"]", directory), QV_STATUS_SUCCESS);
  EXPECT_EQ(directory.find(QV_TIFFTAG_GEO_KEY_DIRECTORY)->values, before);

  // Both the path set in the program and the environment variable are cleared, since either could
  // supply the data. The source that gave a plain failure above now gives the missing-data status,
  // so that check comes first.
  QVIGeoUtils::setGdalData(nullptr);
  unsetenv("GDAL_DATA");
  EXPECT_EQ(QVIGeoMetadata::geoTiffMetadataToWkt(source, &wkt), QV_STATUS_GDAL_DATA_MISSING);
  EXPECT_EQ(QVIGeoMetadata::keysToWkt(directory, &wkt), QV_STATUS_GDAL_DATA_MISSING);
  // Puts the path back for tests that run later in the same process. The checks just above do not
  // abort the test when they fail, so this line is still reached; the environment variable stays
  // unset.
  QVIGeoUtils::setGdalData(gdalDataDirectory().c_str());
}

TEST(GeoTiffMetadata, MinimalTiffIsReadByLibtiff) {
  QVIMetadataDatabase database = keyItems();
  const double xres = 2.5;
  const uint16_t units = 2;
  addItem(database, QVIMetadataItem("IMAGE::X_RESOLUTION", QVI_METADATA_FLOAT64, &xres));
  addItem(database, QVIMetadataItem("IMAGE::HORIZONTAL_UNITS", QVI_METADATA_UINT16, &units));
  auto stream = memoryWith({});
  ASSERT_EQ(QVIGeoMetadata::metadataToTiffDirectory(database, *stream), QV_STATUS_SUCCESS);
  const std::vector<uint8_t> bytes = contents(*stream);
  ASSERT_GT(bytes.size(), 8u);
  // The writer must leave the position at the end of what it wrote, so that a caller can append.
  EXPECT_EQ(stream->tell(), static_cast<int64_t>(bytes.size()));

  const std::string path = testing::TempDir() + "geotiff_minimal.tif";
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);

  // XTIFFOpen makes the geo tags known to libtiff, which GTIFNew needs below to fetch the keys.
  TIFF *tiff = XTIFFOpen(path.c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  // TIFFGetField writes through untyped variadic pointers, so the width of each variable must
  // match the tag: 32 bits for the sizes, float for the resolutions, 16 bits for the unit.
  uint32_t width = 0;
  uint32_t height = 0;
  float xResolution = 0;
  float yResolution = 0;
  uint16_t unit = 0;
  EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width), 1);
  EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height), 1);
  EXPECT_EQ(width, 1u);
  EXPECT_EQ(height, 1u);
  EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xResolution), 1);
  EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yResolution), 1);
  EXPECT_FLOAT_EQ(xResolution, 2.5f);
  // Only the horizontal resolution was supplied, so the vertical one falls back to 1.
  EXPECT_FLOAT_EQ(yResolution, 1.0f);
  EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit), 1);
  EXPECT_EQ(unit, 2);
  // libtiff hands out a pointer to its own array, which is valid only while the file is open and
  // must not be freed here.
  uint64_t *offsets = nullptr;
  ASSERT_EQ(TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets), 1);
  ASSERT_LT(offsets[0], bytes.size());
  EXPECT_EQ(bytes[offsets[0]], 0);
  // Starts as 0xFF so that the zero found afterwards can only have come from the strip.
  uint8_t pixel = 0xFF;
  EXPECT_EQ(TIFFReadEncodedStrip(tiff, 0, &pixel, 1), 1);
  EXPECT_EQ(pixel, 0);

  GTIF *keys = GTIFNew(tiff);
  ASSERT_NE(keys, nullptr);
  uint16_t model = 0;
  EXPECT_EQ(GTIFKeyGet(keys, GTModelTypeGeoKey, &model, 0, 1), 1);
  EXPECT_EQ(model, 1);
  char citation[32] = {};
  EXPECT_GT(GTIFKeyGet(keys, PCSCitationGeoKey, citation, 0, sizeof citation), 0);
  EXPECT_STREQ(citation, "UTM 17 N");
  // The key handle refers to the open TIFF, so it is released before the file is closed.
  GTIFFree(keys);
  XTIFFClose(tiff);
  std::remove(path.c_str());

  // Metadata without geo items writes nothing.
  auto empty = memoryWith({});
  EXPECT_EQ(QVIGeoMetadata::metadataToTiffDirectory(QVIMetadataDatabase(), *empty), QV_STATUS_SUCCESS);
  EXPECT_EQ(QVIOStreamUtils::getSize(*empty), 0);
}

namespace {

// An absent tag gives an empty list, which lets a case expect {} for a tag that must not be
// written.
std::vector<double> doublesOf(const QVTiffDirectory &directory, uint16_t tag) {
  const QVTiffEntry *entry = directory.find(tag);
  std::vector<double> values;
  for (uint32_t i = 0; entry != nullptr && i < entry->count; ++i) values.push_back(entry->valueAt<double>(i));
  return values;
}

// A raster type of 0 means that no such key is added, which is different from adding a key with
// the value 0.
QVIMetadataDatabase placed(const QVIGeoCoord &coord, int rasterType) {
  QVIMetadataDatabase database;
  EXPECT_EQ(coord.writeToMetadata(database), QV_STATUS_SUCCESS);
  if (rasterType != 0) {
    const uint16_t type = static_cast<uint16_t>(rasterType);
    EXPECT_EQ(database.addItem(QVIMetadataItem("GEOTIFF_NUM::1025::GTRasterTypeGeoKey", QVI_METADATA_UINT16, &type)),
              QV_STATUS_SUCCESS);
  }
  return database;
}

// The found flag is checked apart from the status, because reading metadata without a placement
// can succeed too.
void expectPlacement(const QVIMetadataDatabase &database, const QVIGeoCoord &expected) {
  QVIGeoCoord coord;
  bool found = false;
  ASSERT_EQ(coord.readFromMetadata(database, found), QV_STATUS_SUCCESS);
  ASSERT_TRUE(found);
  EXPECT_DOUBLE_EQ(coord.getX(), expected.getX());
  EXPECT_DOUBLE_EQ(coord.getY(), expected.getY());
  EXPECT_DOUBLE_EQ(coord.getXRes(), expected.getXRes());
  EXPECT_DOUBLE_EQ(coord.getYRes(), expected.getYRes());
  EXPECT_DOUBLE_EQ(coord.getXRot(), expected.getXRot());
  EXPECT_DOUBLE_EQ(coord.getYRot(), expected.getYRot());
}

}  // namespace

TEST(GeoTiffMetadata, PlacementMovesThroughTheModelTags) {
  // The coordinate refers to a pixel's centre, while a tie point for area pixels names its outer
  // corner: 100 - 2/2 = 99 and 200 - (-2)/2 = 201. For point pixels the two agree and stay 100,
  // 200. The scale tag holds positive sizes, so -2 becomes 2. A rotated placement needs the matrix
  // instead, with rows 4, 0.5, 0, 10 and 0.25, -4, 0, 20.
  const struct {
    const char *what;
    QVIGeoCoord coord;
    int rasterType;
    std::vector<double> tiepoint;
    std::vector<double> scale;
    std::vector<double> matrix;
  } cases[] = {
      {"pixel is area", QVIGeoCoord(100, 200, 2, -2, 0, 0, nullptr), 1, {0, 0, 0, 99, 201, 0}, {2, 2, 0}, {}},
      {"no raster type counts as area",
       QVIGeoCoord(100, 200, 2, -2, 0, 0, nullptr),
       0,
       {0, 0, 0, 99, 201, 0},
       {2, 2, 0},
       {}},
      {"pixel is point", QVIGeoCoord(100, 200, 2, -2, 0, 0, nullptr), 2, {0, 0, 0, 100, 200, 0}, {2, 2, 0}, {}},
      {"rotated",
       QVIGeoCoord(10, 20, 4, -4, 0.5, 0.25, nullptr),
       2,
       {},
       {},
       {4, 0.5, 0, 10, 0.25, -4, 0, 20, 0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const QVIMetadataDatabase source = placed(c.coord, c.rasterType);
    QVTiffDirectory directory;
    ASSERT_EQ(QVIGeoMetadata::metadataToKeys(source, directory), QV_STATUS_SUCCESS);
    EXPECT_EQ(doublesOf(directory, QV_TIFFTAG_MODEL_TIEPOINT), c.tiepoint);
    EXPECT_EQ(doublesOf(directory, QV_TIFFTAG_MODEL_PIXEL_SCALE), c.scale);
    EXPECT_EQ(doublesOf(directory, QV_TIFFTAG_MODEL_TRANSFORMATION), c.matrix);
    QVIMetadataDatabase back;
    // The way back must undo the half-pixel shift by the same raster type, turning 99, 201 into
    // 100, 200 again.
    ASSERT_EQ(QVIGeoMetadata::keysToMetadata(directory, back), QV_STATUS_SUCCESS);
    expectPlacement(back, c.coord);
  }
}

TEST(GeoTiffMetadata, PlacementNeedsUsableTags) {
  // A zero horizontal scale makes the scale and tie point pair unusable, so the placement must
  // come from the matrix. Its origin 7, 8 moves by half a pixel to 7 + 1.5 = 8.5 and 8 - 1.5 =
  // 6.5; had the tie point been used, the result would start from 5, 6.
  const double zeroScale[3] = {0, 2, 0};
  const double tie[6] = {0, 0, 0, 5, 6, 0};
  const double matrix[16] = {3, 0, 0, 7, 0, -3, 0, 8, 0, 0, 0, 0, 0, 0, 0, 1};
  QVTiffDirectory fallsToMatrix;
  fallsToMatrix.insert(QV_TIFFTAG_MODEL_PIXEL_SCALE, QV_TIFF_DOUBLE, 3, zeroScale);
  fallsToMatrix.insert(QV_TIFFTAG_MODEL_TIEPOINT, QV_TIFF_DOUBLE, 6, tie);
  fallsToMatrix.insert(QV_TIFFTAG_MODEL_TRANSFORMATION, QV_TIFF_DOUBLE, 16, matrix);
  QVIMetadataDatabase database;
  ASSERT_EQ(QVIGeoMetadata::keysToMetadata(fallsToMatrix, database), QV_STATUS_SUCCESS);
  // No raster type key: a pixel is an area, and the placement moves to its centre.
  expectPlacement(database, QVIGeoCoord(8.5, 6.5, 3, -3, 0, 0, nullptr));

  QVTiffDirectory shortTie;
  const double scale[3] = {1, 1, 0};
  shortTie.insert(QV_TIFFTAG_MODEL_PIXEL_SCALE, QV_TIFF_DOUBLE, 3, scale);
  // Only three of the six tie point numbers and four of the sixteen matrix numbers are stored, so
  // neither route gives a placement. The call still succeeds and adds no items.
  shortTie.insert(QV_TIFFTAG_MODEL_TIEPOINT, QV_TIFF_DOUBLE, 3, tie);
  shortTie.insert(QV_TIFFTAG_MODEL_TRANSFORMATION, QV_TIFF_DOUBLE, 4, matrix);
  QVIMetadataDatabase none;
  ASSERT_EQ(QVIGeoMetadata::keysToMetadata(shortTie, none), QV_STATUS_SUCCESS);
  EXPECT_EQ(none.getItemCount(), 0u);
}
