// File header, packet headers, the packets without a payload record of their own, and the factory.
#include <gtest/gtest.h>

#include <memory>

#include "MG3TestWriter.h"
#include "ScriptedStream.h"
#include "mg3/container/MG3BigEndian.h"
#include "mg3/container/MG3FileVersion.h"
#include "mg3/container/MG3MG2Packet.h"
#include "mg3/container/MG3PacketFactory.h"
#include "mg3/container/MG3PacketType.h"
#include "mg3/container/MG3UnknownPacket.h"

using namespace Quovane;
using mg3test::Bytes;
using mg3test::ScriptedStream;

// The reads run on from one another: widths 0, 2 and 4 take six of the nine bytes, so a 32-bit
// read finds three and must fail.
TEST(MG3BigEndian, ReadsZeroExtendedWidthsAndReportsShortReads) {
  ScriptedStream s({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0xFF});
  uint64_t v;
  // A width of zero succeeds, yields 0 and consumes nothing, since the next read still starts at
  // 0x12.
  ASSERT_TRUE(MG3BigEndian::readUInt(s, 0, v));
  EXPECT_EQ(v, 0u);
  ASSERT_TRUE(MG3BigEndian::readUInt(s, 2, v));
  EXPECT_EQ(v, 0x1234u);
  ASSERT_TRUE(MG3BigEndian::readUInt(s, 4, v));
  EXPECT_EQ(v, 0x56789ABCu);
  uint32_t u32;
  EXPECT_FALSE(MG3BigEndian::readU32(s, u32));  // three bytes left
  // Rewinding makes the 64-bit read independent of where the failed read left the stream.
  s.seek(0, QV_SEEK_FROM_START);
  ASSERT_TRUE(MG3BigEndian::readU64(s, v));
  EXPECT_EQ(v, 0x123456789ABCDEF0u);
}

TEST(MG3FileVersion, AcceptsOnlyVersion3_0_26WithLettersUpToT) {
  // The 0x80 and 0x7F rows pin down how the letter is ordered: they fit a comparison as a signed
  // byte, where 0x80 is -128 and lies below 't' (116) while 0x7F is 127 and lies above it. The
  // last row has no letter, so it is a read failure rather than an unsupported format.
  struct Case {
    Bytes bytes;
    QVStatusCode status;
  } cases[] = {
      {mg3test::fileHeader('t'), QV_STATUS_SUCCESS},
      {mg3test::fileHeader('a'), QV_STATUS_SUCCESS},
      {mg3test::fileHeader(0x80), QV_STATUS_SUCCESS},
      {mg3test::fileHeader('u'), QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {mg3test::fileHeader(0x7F), QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {mg3test::fileHeader('t', 2), QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {mg3test::fileHeader('t', 3, 1), QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {mg3test::fileHeader('t', 3, 0, 25), QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {{'m', 's', 'i', 'X', 3, 0, 26, 't'}, QV_STATUS_MG3_UNSUPPORTED_FORMAT},
      {{'m', 's', 'i', 'd', 3, 0, 26}, QV_STATUS_MG3_READ_FAILED},
  };
  for (const Case &c : cases) {
    ScriptedStream s(c.bytes);
    MG3FileVersion v;
    // The cast prints the last byte as a number, because 0x80 or 0x7F would be unreadable as a
    // character.
    EXPECT_EQ(v.read(s), c.status) << int(c.bytes.back());
    if (c.status == QV_STATUS_SUCCESS) {
      // Four signature bytes, three version numbers and the letter make eight, which leaves the
      // stream at whatever follows the header.
      EXPECT_EQ(s.tell(), 8);
    }
  }
}

TEST(MG3FileVersion, WritesTheHeaderAndFormatsTheText) {
  ScriptedStream s({});
  ASSERT_EQ(MG3FileVersion().write(s), QV_STATUS_SUCCESS);
  EXPECT_EQ(s.bytes(), mg3test::fileHeader());
  // The text is a new array that the caller must release with delete[], hence the array form of
  // unique_ptr.
  std::unique_ptr<char[]> text(MG3FileVersion::withLetter('q').toText());
  EXPECT_STREQ(text.get(), "3.0.26.q");
  EXPECT_TRUE(MG3FileVersion::withLetter('s').is('s'));
  EXPECT_TRUE(MG3FileVersion::withLetter('t').isAtLeast(MG3FileVersion::withLetter('r')));
  EXPECT_FALSE(MG3FileVersion::withLetter('o').isAtLeast(MG3FileVersion::withLetter('r')));
}

namespace {

// The cases fill this by position, so the order of the members matters. C comes before D here
// although D comes first in the bytes.
struct HeaderFields {
  int32_t type, a, b, c, d;
  uint8_t major, minor;
  int64_t length, headerSize;
};

// The length is passed separately because read() returns it through an argument; -1 stands for a
// payload that runs to the end.
void expectFields(const MG3PacketType &t, int64_t length, const HeaderFields &f) {
  EXPECT_EQ(t.getType(), f.type);
  EXPECT_EQ(t.getA(), f.a);
  EXPECT_EQ(t.getB(), f.b);
  EXPECT_EQ(t.getC(), f.c);
  EXPECT_EQ(t.getD(), f.d);
  EXPECT_EQ(t.getVersionMajor(), f.major);
  EXPECT_EQ(t.getVersionMinor(), f.minor);
  EXPECT_EQ(length, f.length);
  EXPECT_EQ(t.getHeaderSize(), f.headerSize);
}

}  // namespace

// The second byte describes the layout. From the top, two bits give the width of A and two that of
// B (absent, 1, 2 or 4 bytes), then one bit each flags D and C, and the last two choose a length
// of 1, 2, 4 or 8 bytes. So 0x5F, binary 01 01 1 1 11, makes a header of 2 + 1 + 1 + 4 + 4 + 8 =
// 20 bytes.
TEST(MG3PacketType, DecodesEveryFieldWidth) {
  struct Case {
    Bytes bytes;
    HeaderFields fields;
  } cases[] = {
      // byte 1 = 0x00: a one-byte length only
      {{0x01, 0x00, 0x28}, {1, 0, 0, 0, 0, 0, 0, 40, 3}},
      // 0x5F: one-byte A and B, D then C, eight-byte length
      {{0x02, 0x5F, 0x03, 0x07, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 1, 0}, {2, 3, 7, 5, 9, 0, 0, 256, 20}},
      // 0xFF: four-byte A and B, everything present, with version bytes
      {{0x44, 0xFF, 0, 1, 0, 0, 0, 0, 0x01, 0x02, 0, 0, 0, 4, 0, 0, 0, 6, 0, 1, 0, 0, 0, 0, 0, 0, 0, 10},
       {4, 65536, 258, 6, 4, 0, 1, 10, 28}},
      // two-byte length, two-byte A, absent B
      {{0x07, 0x81, 0x01, 0x00, 0x12, 0x34}, {7, 256, 0, 0, 0, 0, 0, 0x1234, 6}},
      // all-ones length means to the end
      {{0x07, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {7, 0, 0, 0, 0, 0, 0, -1, 10}},
      // a one-byte 0xFF is 255, not "to the end"
      {{0x07, 0x00, 0xFF}, {7, 0, 0, 0, 0, 0, 0, 255, 3}},
      // four bytes of ones in C read as -1
      {{0x01, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, {1, 0, 0, -1, 0, 0, 0, 0, 10}},
  };
  for (const Case &c : cases) {
    ScriptedStream s(c.bytes);
    // The starting values differ from zero on purpose: an absent field must be reset to 0 by
    // read(), not left at -1 or 255.
    MG3PacketType t(0, -1, -1, -1, 255, 255);
    int64_t length = 0;
    ASSERT_EQ(t.read(s, length), QV_STATUS_SUCCESS);
    expectFields(t, length, c.fields);
    EXPECT_TRUE(t.isPositionKnown());
    EXPECT_EQ(s.tell(), c.fields.headerSize);
  }
}

TEST(MG3PacketType, ReservedBitsAreRefusedAfterTheWholeHeader) {
  // In the first byte the low four bits hold the type and 0x40 announces the version bytes, as
  // 0x44 above shows for type 4. These three bits are what remains.
  for (uint8_t bit : {0x10, 0x20, 0x80}) {
    mg3test::PacketHeader h = mg3test::headerPacket(3);
    h.reservedBits = bit;
    ScriptedStream s(mg3test::packetHeader(h, 40));
    MG3PacketType t;
    int64_t length;
    EXPECT_EQ(t.read(s, length), QV_STATUS_MG3_UNSUPPORTED_FORMAT);
    // The refusal comes only after the header has been consumed and its fields stored, so a caller
    // can still see what kind of packet it was.
    EXPECT_EQ(s.tell(), static_cast<int64_t>(s.bytes().size()));
    EXPECT_EQ(t.getC(), 3);
  }
}

TEST(MG3PacketType, AShortHeaderIsAReadFailureAtEveryByte) {
  mg3test::PacketHeader h = mg3test::metadataPacket(3, 70000, 2);
  // Setting D and a minor version adds those optional parts to the header, so that some cuts fall
  // inside them too.
  h.d = 5;
  h.versionMinor = 1;
  const Bytes whole = mg3test::packetHeader(h, 12);
  // The cuts run from an empty stream to one that lacks just the last byte of the length.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    ScriptedStream s(Bytes(whole.begin(), whole.begin() + cut));
    MG3PacketType t;
    int64_t length;
    EXPECT_EQ(t.read(s, length), QV_STATUS_MG3_READ_FAILED) << cut;
  }
}

TEST(MG3PacketType, FailedPositionQueriesAreReadFailures) {
  const Bytes bytes = mg3test::packetHeader(mg3test::headerPacket(0), 40);
  // read() asks for the position both before and after the header, and either query failing must
  // fail the read. One position is made to fail per pass.
  for (int64_t at : {int64_t(0), static_cast<int64_t>(bytes.size())}) {
    ScriptedStream s(bytes);
    s.failTellAt.insert(at);
    MG3PacketType t;
    int64_t length;
    EXPECT_EQ(t.read(s, length), QV_STATUS_MG3_READ_FAILED) << at;
  }
}

TEST(MG3PacketType, WritesTheCanonicalFormAndReadsItBack) {
  // The values sit on both sides of the one-byte and two-byte limits, where the written width has
  // to change.
  const int32_t ids[] = {0, 255, 256, 65535, 65536, 2147483647};
  for (int32_t a : ids) {
    for (int32_t c : {0, 9}) {
      // The index for B comes out as 1 or 4, so B is 255 or 65536: a = 256 gives (256 & 3) + 1 =
      // 1, and a = 255 gives 4. C with a version, and D without one, take turns.
      MG3PacketType t(2, a, ids[(a & 3) + 1], c, 0, c ? 1 : 0);
      t.setD(c ? 0 : 77);
      ScriptedStream s({});
      int64_t lengthPosition;
      ASSERT_EQ(t.write(s, lengthPosition), QV_STATUS_SUCCESS);
      // write() leaves room for the length and reports where it is, so the payload can be written
      // first and its size filled in afterwards.
      ASSERT_EQ(t.patchLength(s, lengthPosition, 1234), QV_STATUS_SUCCESS);
      EXPECT_EQ(static_cast<int64_t>(s.bytes().size()), t.headerSizeAsWritten());
      // The length is the last field and takes eight bytes whatever its value, which is why
      // patching it cannot shift the header.
      EXPECT_EQ(lengthPosition, t.headerSizeAsWritten() - 8);
      // The kit's writer and the test writer agree on the canonical form.
      mg3test::PacketHeader h;
      h.type = 2;
      h.a = a;
      h.b = ids[(a & 3) + 1];
      h.c = c;
      h.d = c ? 0 : 77;
      h.versionMinor = c ? 1 : 0;
      EXPECT_EQ(s.bytes(), mg3test::packetHeader(h, 1234));

      s.seek(0, QV_SEEK_FROM_START);
      MG3PacketType back;
      int64_t length;
      ASSERT_EQ(back.read(s, length), QV_STATUS_SUCCESS);
      expectFields(back, length,
                   {2, a, ids[(a & 3) + 1], c, c ? 0 : 77, 0, uint8_t(c ? 1 : 0), 1234, t.headerSizeAsWritten()});
    }
  }
}

TEST(MG3PacketType, HeaderSizesAndRefusedWrites) {
  // Two leading bytes, four for C and eight for the length; zero identifiers and a zero version
  // take no room.
  EXPECT_EQ(MG3PacketType(1, 0, 0, 5, 0, 0).headerSizeAsWritten(), 14);
  // A negative identifier takes four bytes instead of reading back as 255.
  EXPECT_EQ(MG3PacketType(1, -1, 0, 0, 0, 0).headerSizeAsWritten(), 14);
  ScriptedStream s({});
  int64_t lengthPosition;
  // The type has four bits, so -1 and 16 lie just outside its range. Both must be refused before a
  // byte goes out, as the empty stream confirms below.
  EXPECT_EQ(MG3PacketType(-1, 0, 0, 0, 0, 0).write(s, lengthPosition), QV_STATUS_MG3_WRITE_FAILED);
  EXPECT_EQ(MG3PacketType(16, 0, 0, 0, 0, 0).write(s, lengthPosition), QV_STATUS_MG3_WRITE_FAILED);
  EXPECT_TRUE(s.bytes().empty());
}

TEST(MG3PacketType, MatchesTemplatesFieldByField) {
  // In a template, -1 is a wildcard for the type, A, B and C, and 255 is one for either version
  // number. Zero is an ordinary value, so the second row fails on C, 0 against 1.
  struct Case {
    MG3PacketType templ, packet;
    bool matches;
  } cases[] = {
      {{1, -1, -1, 0, 255, 255}, {1, 4, 5, 0, 0, 0}, true},
      {{1, -1, -1, 0, 255, 255}, {1, 4, 5, 1, 0, 0}, false},
      {{2, 3, 0, -1, 255, 255}, {2, 3, 0, 7, 0, 1}, true},
      {{2, 3, 0, -1, 255, 255}, {2, 1, 0, 7, 0, 0}, false},
      {{-1, -1, -1, -1, 0, 0}, {9, 1, 2, 3, 0, 0}, true},
      {{4, 0, 0, 2, 0, 0}, {1, 0, 0, 2, 0, 0}, false},
      // A packet whose C is all ones matches every template's C.
      {{4, -1, -1, 12, 0, 0}, {4, 0, 0, -1, 0, 0}, true},
  };
  for (const Case &c : cases) EXPECT_EQ(c.templ.matches(c.packet), c.matches);
  MG3PacketType withD(1, 0, 0, 0, 0, 0);
  withD.setD(5);
  std::unique_ptr<DBObjectType> clone(withD.clone());
  // A clone does not carry D over: the source has 5 and the copy 0. Code that needs D must set it
  // again.
  EXPECT_EQ(static_cast<MG3PacketType &>(*clone).getD(), 0);
}

TEST(MG3PacketFactory, MakesAClassForTheFiveKnownTypesOnly) {
  // These are the sixteen values that a four-bit type can take.
  for (int type = 0; type < 16; ++type) {
    MG3Packet *made;
    const QVStatusCode status = createMG3Packet(MG3PacketType(type, 0, 0, 0, 0, 0), made);
    // Ownership passes to the caller. The pointer starts uninitialised, so the factory must set it
    // to null when it refuses a type, or this would delete a stray address.
    std::unique_ptr<MG3Packet> p(made);
    const bool known = type == 0 || type == 1 || type == 2 || type == 4 || type == 7;
    EXPECT_EQ(status, known ? QV_STATUS_SUCCESS : QV_STATUS_MG3_INVALID_STATE) << type;
    ASSERT_EQ(p != nullptr, known) << type;
    if (p) {
      EXPECT_EQ(p->getTypeId(), type);
    }
  }
  EXPECT_STREQ(mg3PacketTypeName(7), "MG2Image");
  EXPECT_EQ(mg3PacketTypeName(5), nullptr);
}

TEST(MG3MG2Packet, KeepsThePayloadRangeWithoutReadingIt) {
  ScriptedStream s(Bytes(100, 0xAA));
  // Reads anywhere in the stream are set to fail, so the successes below show that only positions
  // are used.
  s.failReads.push_back({0, 100});
  s.seek(30, QV_SEEK_FROM_START);
  std::unique_ptr<MG3MG2Packet> p(MG3MG2Packet::create(MG3PacketType(7, 0, 0, 1, 0, 0)));
  ASSERT_EQ(p->read(s, 20), QV_STATUS_SUCCESS);
  EXPECT_EQ(p->getDataStart(), 30);
  // The end is exclusive: 30 + 20 = 50. With a length of -1 it becomes the end of the stream, 100.
  EXPECT_EQ(p->getDataEnd(), 50);
  ASSERT_EQ(p->read(s, -1), QV_STATUS_SUCCESS);
  EXPECT_EQ(p->getDataEnd(), 100);
  EXPECT_EQ(p->read(s, 71), QV_STATUS_MG3_READ_FAILED);  // one byte past the stream
  // The stream still stands at 30 after three calls, so the packet does not skip its payload for
  // the caller.
  EXPECT_EQ(s.tell(), 30);
  EXPECT_EQ(s.reads, 0);
  std::unique_ptr<DBObject> copy(p->clone());
  EXPECT_TRUE(p->equals(static_cast<MG3Packet &>(*copy)));
  EXPECT_EQ(p->write(s), QV_STATUS_MG3_NOT_IMPLEMENTED);
}

TEST(MG3UnknownPacket, ReadsItsBytesAndRefusesLengthsBeyondTheStream) {
  const Bytes payload = {1, 0, 2, 0, 3};
  ScriptedStream s(payload);
  std::unique_ptr<MG3UnknownPacket> p(MG3UnknownPacket::create(MG3PacketType()));
  ASSERT_EQ(p->read(s, 5), QV_STATUS_SUCCESS);
  ASSERT_EQ(p->getLength(), 5u);
  EXPECT_EQ(Bytes(p->getData(), p->getData() + 5), payload);

  // Payloads that agree up to a shared zero byte are still different.
  Bytes other = payload;
  // The payloads are now 1 0 2 0 3 and 1 0 2 9 3. A comparison that stopped at the first zero, as
  // for text, would call them equal.
  other[3] = 9;
  ScriptedStream s2(other);
  std::unique_ptr<MG3UnknownPacket> q(MG3UnknownPacket::create(MG3PacketType()));
  ASSERT_EQ(q->read(s2, -1), QV_STATUS_SUCCESS);
  EXPECT_FALSE(p->equals(*q));
  std::unique_ptr<DBObject> copy(p->clone());
  EXPECT_TRUE(p->equals(static_cast<MG3Packet &>(*copy)));

  ScriptedStream huge(payload);
  // A length of 2^40 against five bytes is reported as inconsistent data, whereas the MG2 packet
  // above answers an overrun with a read failure.
  EXPECT_EQ(q->read(huge, int64_t(1) << 40), QV_STATUS_MG3_INCONSISTENT_DATA);
  ScriptedStream failing(payload);
  // Here the length is plausible and the stream itself fails partway, which gives the other
  // status.
  failing.failReads.push_back({2, 3});
  EXPECT_EQ(q->read(failing, 5), QV_STATUS_MG3_READ_FAILED);
}
