// Metadata packets, the properties record and the Planeset head.
#include <gtest/gtest.h>

#include <memory>

#include "AllocationCap.h"
#include "MG3TestWriter.h"
#include "ScriptedStream.h"
#include "mg3/container/MG3ImageProperties.h"
#include "mg3/container/MG3MetadataPacket.h"
#include "mg3/container/MG3PlanesetPacket.h"

using namespace Quovane;
using mg3test::Bytes;
using mg3test::PropertiesRecord;
using mg3test::RecordPixel;
using mg3test::ScriptedStream;

namespace {

// The caller owns the new packet. Type 2 with A = 3 is the header that the metadata cases here
// share.
std::unique_ptr<MG3MetadataPacket> newMetadata() {
  return std::unique_ptr<MG3MetadataPacket>(MG3MetadataPacket::create(MG3PacketType(2, 3, 0, 1, 0, 0)));
}

}  // namespace

TEST(MG3MetadataPacket, ReadsTheItemAndRemembersItsPayload) {
  // The zeros inside the item show that its size comes from the length in front of it and not from
  // a terminator.
  const Bytes item = {'a', 0, 'b', 0, 'c'};
  // Three foreign bytes come first, so a payload position of 3 cannot be confused with a default
  // of 0.
  Bytes bytes = {9, 9, 9};
  mg3test::ByteSink(bytes).bytes(mg3test::metadataPayload(item));
  ScriptedStream s(bytes);
  s.seek(3, QV_SEEK_FROM_START);
  auto p = newMetadata();
  ASSERT_EQ(p->read(s, 9), QV_STATUS_SUCCESS);
  ASSERT_EQ(p->getLength(), 5u);
  EXPECT_EQ(Bytes(p->getData(), p->getData() + 5), item);
  int64_t position, length;
  ASSERT_TRUE(p->getPayloadRange(position, length));
  EXPECT_EQ(position, 3);
  // The range covers the four-byte length as well as the item: 4 + 5 = 9.
  EXPECT_EQ(length, 9);

  std::unique_ptr<DBObject> copy(p->clone());
  auto &clone = static_cast<MG3MetadataPacket &>(*copy);
  EXPECT_TRUE(p->equals(clone));
  // The range describes a place in the stream that was read, so a clone has none, and equals()
  // still holds because it compares without it.
  EXPECT_FALSE(clone.getPayloadRange(position, length));

  ScriptedStream out({});
  ASSERT_EQ(p->write(out), QV_STATUS_SUCCESS);
  // write() puts out the length and the item but no packet header, which the caller has to write
  // beforehand.
  EXPECT_EQ(out.bytes(), mg3test::metadataPayload(item));
}

TEST(MG3MetadataPacket, AnEmptyItemHoldsNoBytes) {
  ScriptedStream s(mg3test::metadataPayload({}));
  auto p = newMetadata();
  ASSERT_EQ(p->read(s, 4), QV_STATUS_SUCCESS);
  EXPECT_EQ(p->getLength(), 0u);
  // With no bytes there is no buffer either, so users must go by the length before touching the
  // pointer.
  EXPECT_EQ(p->getData(), nullptr);
}

// An empty packet, or one too short for its item's length, holds an item of no bytes; the bytes after
// its payload belong to the next packet and stay unread.
TEST(MG3MetadataPacket, APayloadTooShortForTheLengthIsAnItemOfNoBytes) {
  const struct {
    const char *what;
    Bytes payload;
    int64_t payloadLength;
  } cases[] = {
      {"empty", {}, 0},
      {"one byte", {0}, 1},
      {"three bytes of a length", {0, 0, 1}, 3},
      {"to the end, two bytes", {0, 0}, -1},
  };
  for (const auto &c : cases) {
    Bytes bytes = c.payload;
    // The offset just past the payload is taken before anything is appended.
    const int64_t next = int64_t(bytes.size());
    // A complete payload follows, so a reader that ran past an empty packet would find a
    // believable three-byte item. With -1 nothing may be appended, because it would become part of
    // the payload itself.
    if (c.payloadLength != -1) mg3test::ByteSink(bytes).bytes(mg3test::metadataPayload({1, 2, 3}));
    ScriptedStream s(bytes);
    // Reads from that offset on fail, which turns an overrun into a wrong status instead of a
    // silent success.
    s.failReads.push_back({next, int64_t(bytes.size()) + 1});
    auto p = newMetadata();
    ASSERT_EQ(p->read(s, c.payloadLength), QV_STATUS_SUCCESS) << c.what;
    EXPECT_EQ(p->getLength(), 0u) << c.what;
    int64_t position, length;
    ASSERT_TRUE(p->getPayloadRange(position, length)) << c.what;
    // The length is kept as it was given: -1 stays -1 and is not replaced by the two bytes that
    // were found.
    EXPECT_EQ(length, c.payloadLength) << c.what;
  }
}

TEST(MG3MetadataPacket, ALengthBeyondThePayloadIsRefusedBeforeAllocating) {
  // The item length is checked against the payload first, and only then does the stream matter. In
  // the second row a payload of 7 leaves 3 bytes for an item of 4, so it is refused although the
  // stream holds 5. In the fourth, 2^32 - 4 = 4294967292 bytes are claimed and the item wants
  // 4294967280, so it fits the claim and fails only because the stream ends.
  struct Case {
    const char *what;
    Bytes bytes;
    int64_t payloadLength;
    QVStatusCode status;
  } cases[] = {
      {"4 GiB item in a tiny payload", {0xFF, 0xFF, 0xFF, 0xF0, 1, 2, 3}, 7, QV_STATUS_MG3_INCONSISTENT_DATA},
      {"one byte past the payload", {0, 0, 0, 4, 1, 2, 3, 4, 5}, 7, QV_STATUS_MG3_INCONSISTENT_DATA},
      {"to the end, item past the end", {0x7F, 0xFF, 0xFF, 0xFF, 1}, -1, QV_STATUS_MG3_INCONSISTENT_DATA},
      {"4 GiB item in a payload that claims more than the stream",
       {0xFF, 0xFF, 0xFF, 0xF0, 1, 2},
       int64_t(1) << 32,
       QV_STATUS_MG3_READ_FAILED},
      {"stream ends inside n", {0, 0}, 8, QV_STATUS_MG3_READ_FAILED},
      {"stream ends inside the item", {0, 0, 0, 4, 1, 2}, 8, QV_STATUS_MG3_READ_FAILED},
      {"to the end, exact", {0, 0, 0, 2, 1, 2}, -1, QV_STATUS_SUCCESS},
  };
  for (const auto &c : cases) {
    ScriptedStream s(c.bytes);
    EXPECT_EQ(newMetadata()->read(s, c.payloadLength), c.status) << c.what;
  }
}

TEST(MG3ImageProperties, ReadsThePartsTheFlagsName) {
  const std::vector<double> geo = {1.5, -2.25e6, 0, 0, 1e-300, -0.5};
  struct Case {
    // The record lists geo, extra, no-data and background in that order; a pixel is a code
    // followed by its sample values.
    PropertiesRecord record;
    bool geo, extra, noData, background;
  } cases[] = {
      {{}, false, false, false, false},
      {{geo, {}, {}, {}}, true, false, false, false},
      {{{}, -7, {}, {}}, false, true, false, false},
      {{{}, {}, RecordPixel{5, {200}}, {}}, false, false, true, false},
      {{{}, {}, {}, RecordPixel{7, {65535}}}, false, false, false, true},
      {{geo, 42, RecordPixel{6, {-1}}, RecordPixel{8, {-32768}}}, true, true, true, true},
  };
  for (const auto &c : cases) {
    ScriptedStream s(mg3test::propertiesRecord(c.record));
    MG3ImageProperties p;
    ASSERT_EQ(p.read(s, 1), QV_STATUS_SUCCESS);
    // Absent parts take no bytes, so the reader must end exactly at the end of the record for any
    // mix of flags.
    EXPECT_EQ(s.tell(), static_cast<int64_t>(s.bytes().size()));
    EXPECT_EQ(p.isGeoPresent(), c.geo);
    EXPECT_EQ(p.isExtraPresent(), c.extra);
    EXPECT_EQ(p.getNoDataPixel() != nullptr, c.noData);
    EXPECT_EQ(p.getBackgroundPixel() != nullptr, c.background);
    if (c.geo) {
      // Exact comparison matters for 1e-300, which any usual tolerance would accept as 0.
      for (int i = 0; i < MG3ImageProperties::GEO_VALUES; ++i)
        EXPECT_EQ(p.getGeo(MG3ImageProperties::GeoValue(i)), geo[i]);  // bit for bit
    }
    // The record's own value may be missing, so it is dereferenced only where the case says it is
    // present.
    if (c.extra) {
      EXPECT_EQ(p.getExtra(), *c.record.extra);
    }
  }
}

TEST(MG3ImageProperties, DecodesPixelValuesOfEachCode) {
  PropertiesRecord r;
  // Code 6 is signed 8-bit and code 8 signed 16-bit. The -1 is stored as 0xFF or 0xFFFF and must
  // be sign-extended, not come back as 255 or 65535.
  r.noData = RecordPixel{6, {-1, 127, -128}};
  r.background = RecordPixel{8, {-1, 32767, -32768}};
  ScriptedStream s(mg3test::propertiesRecord(r));
  MG3ImageProperties p;
  // The colour space is taken from the second argument, where 10 gives RGB, and the three bands
  // match the three values in the record.
  ASSERT_EQ(p.read(s, 10), QV_STATUS_SUCCESS);
  const QVIPixel &nd = *p.getNoDataPixel();
  EXPECT_EQ(nd.getColorSpace(), QVI_COLORSPACE_RGB);
  EXPECT_EQ(nd.getNumBands(), 3);
  EXPECT_EQ(nd.getDataType(), QVI_SAMPLE_SINT8);
  EXPECT_EQ(nd.getSampleValueSint8(0), -1);
  EXPECT_EQ(nd.getSampleValueSint8(1), 127);
  EXPECT_EQ(nd.getSampleValueSint8(2), -128);
  const QVIPixel &bg = *p.getBackgroundPixel();
  EXPECT_EQ(bg.getDataType(), QVI_SAMPLE_SINT16);
  EXPECT_EQ(bg.getSampleValueSint16(0), -1);
  EXPECT_EQ(bg.getSampleValueSint16(1), 32767);
  EXPECT_EQ(bg.getSampleValueSint16(2), -32768);

  PropertiesRecord u;
  u.noData = RecordPixel{7, {65535, 0}};
  u.background = RecordPixel{5, {255, 0}};
  ScriptedStream su(mg3test::propertiesRecord(u));
  // Reading again into the same object replaces its pixels. The references nd and bg belong to the
  // earlier read, so the pixels are fetched afresh below.
  ASSERT_EQ(p.read(su, 1), QV_STATUS_SUCCESS);
  EXPECT_EQ(p.getNoDataPixel()->getSampleValueUint16(0), 65535);
  EXPECT_EQ(p.getBackgroundPixel()->getSampleValueUint8(0), 255);
}

TEST(MG3ImageProperties, APixelCodeWithoutValuesMakesNoPixel) {
  PropertiesRecord r;
  // The reader must not skip three values that are not there, or it would lose its place; the 77
  // read back from the background shows that it stays aligned. An unhandled code is no error, it
  // just gives a null pixel.
  r.noData = RecordPixel{9, {1, 2, 3}};  // no values are written for code 9
  r.background = RecordPixel{5, {77}};
  ScriptedStream s(mg3test::propertiesRecord(r));
  MG3ImageProperties p;
  ASSERT_EQ(p.read(s, 1), QV_STATUS_SUCCESS);
  EXPECT_EQ(p.getNoDataPixel(), nullptr);
  ASSERT_NE(p.getBackgroundPixel(), nullptr);
  EXPECT_EQ(p.getBackgroundPixel()->getSampleValueUint8(0), 77);
}

TEST(MG3ImageProperties, RefusesBadFlagsEmptyPixelsAndTruncation) {
  PropertiesRecord bad;
  // A flag bit with no known part makes the record inconsistent, because the reader could not tell
  // which bytes belong to it.
  bad.extraFlags = 0x10;
  ScriptedStream s(mg3test::propertiesRecord(bad));
  MG3ImageProperties p;
  EXPECT_EQ(p.read(s, 1), QV_STATUS_MG3_INCONSISTENT_DATA);

  PropertiesRecord empty;
  // Unlike code 9 above, code 5 does have a sample type, so a pixel with no values is a
  // contradiction and the read fails.
  empty.noData = RecordPixel{5, {}};
  ScriptedStream se(mg3test::propertiesRecord(empty));
  EXPECT_EQ(p.read(se, 1), QV_STATUS_MG3_INCONSISTENT_DATA);

  PropertiesRecord all;
  all.geo = std::vector<double>{1, 2, 3, 4, 5, 6};
  all.extra = 3;
  all.noData = RecordPixel{5, {1}};
  all.background = RecordPixel{7, {2}};
  const Bytes whole = mg3test::propertiesRecord(all);
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    ScriptedStream sc(Bytes(whole.begin(), whole.begin() + cut));
    // A new object for each cut ensures that the 3 checked below comes from this read. The six geo
    // doubles alone take 48 bytes, and by byte 53 the extra value is complete. A failed read is
    // not rolled back, so callers must go by the status and not by what the getters return.
    MG3ImageProperties q;
    EXPECT_EQ(q.read(sc, 1), QV_STATUS_MG3_READ_FAILED) << cut;
    // What was read before the cut is kept.
    if (cut >= 53) {
      EXPECT_EQ(q.getExtra(), 3);
    }
  }
}

TEST(MG3ImageProperties, WritesWhatItReads) {
  PropertiesRecord r;
  r.geo = std::vector<double>{100.5, 200.25, 0, 0, 2, -2};
  r.extra = -9;
  r.noData = RecordPixel{7, {1, 2, 3}};
  r.background = RecordPixel{5, {4, 5, 6}};
  const Bytes bytes = mg3test::propertiesRecord(r);
  ScriptedStream s(bytes);
  MG3ImageProperties p;
  ASSERT_EQ(p.read(s, 10), QV_STATUS_SUCCESS);
  // Writing from a copy checks two things at once: a part lost by the copy constructor would be
  // missing from the output just like one lost by write().
  MG3ImageProperties copy(p);
  ScriptedStream out({});
  ASSERT_EQ(copy.write(out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out.bytes(), bytes);
}

TEST(MG3PlanesetPacket, ReadsTheHeadOfVersions0And1Only) {
  struct Case {
    uint8_t major, minor;
    QVStatusCode status;
  } cases[] = {{0, 0, QV_STATUS_SUCCESS},
               {0, 1, QV_STATUS_SUCCESS},
               {1, 0, QV_STATUS_MG3_UNSUPPORTED_FORMAT},
               {0, 2, QV_STATUS_MG3_UNSUPPORTED_FORMAT}};
  for (const Case &c : cases) {
    Bytes bytes = {0xEE, 0xEE};
    // Two foreign bytes, a head of ten and five bytes of data: the payload length is 15 and the
    // data starts at 2 + 10 = 12.
    mg3test::ByteSink(bytes).bytes(mg3test::planesetPayload(3, 1, Bytes(5, 0)));
    ScriptedStream s(bytes);
    s.seek(2, QV_SEEK_FROM_START);
    // The version comes from the packet header, not the payload, so the same bytes are accepted or
    // refused according to the type passed in here.
    std::unique_ptr<MG3PlanesetPacket> p(MG3PlanesetPacket::create(MG3PacketType(4, 0, 0, 0, c.major, c.minor)));
    ASSERT_EQ(p->read(s, 15), c.status);
    // The getters are checked only after a successful read.
    if (c.status != QV_STATUS_SUCCESS) continue;
    // Order code 3 and layout 1 read; the plane store refuses them later.
    EXPECT_EQ(p->getOrderCode(), 3);
    EXPECT_EQ(p->getLayout(), 1);
    EXPECT_EQ(p->getDataSize(), 5u);
    EXPECT_EQ(p->getDataPosition(), 12);
    std::unique_ptr<DBObject> copy(p->clone());
    auto &clone = static_cast<MG3PlanesetPacket &>(*copy);
    EXPECT_TRUE(p->equals(clone));
    // As with metadata, the clone equals the source but loses its place in the stream, so it
    // cannot be used to find the plane data.
    EXPECT_EQ(clone.getDataPosition(), 0);
  }
  const Bytes head = mg3test::planesetPayload(5, 0, {});
  // Nine bytes are one short of the head, and here the stream itself ends there.
  ScriptedStream shortStream(Bytes(head.begin(), head.begin() + 9));
  std::unique_ptr<MG3PlanesetPacket> p(MG3PlanesetPacket::create(MG3PacketType(4, 0, 0, 0, 0, 0)));
  EXPECT_EQ(p->read(shortStream, 9), QV_STATUS_MG3_READ_FAILED);
  EXPECT_EQ(p->write(shortStream), QV_STATUS_MG3_NOT_IMPLEMENTED);
  // A payload shorter than the head takes nothing of the bytes after it, whatever they hold; a payload
  // that runs to the end reads its head.
  for (const int64_t length : {int64_t(0), int64_t(9), int64_t(-1)}) {
    // Now the stream does hold the full head, so only the stated length can stop the read. Lengths
    // 0 and 9 must fail with the position still at 0, while -1 consumes the ten bytes.
    ScriptedStream followed(head);
    std::unique_ptr<MG3PlanesetPacket> q(MG3PlanesetPacket::create(MG3PacketType(4, 0, 0, 0, 0, 0)));
    EXPECT_EQ(q->read(followed, length), length == -1 ? QV_STATUS_SUCCESS : QV_STATUS_MG3_READ_FAILED) << length;
    EXPECT_EQ(followed.tell(), length == -1 ? 10 : 0) << length;
  }
}
