// The packet scan, loading once, template queries and the database's writer.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "AllocationCap.h"
#include "MG3TestWriter.h"
#include "QVIInterruptDelegate.h"
#include "QVIProgressDelegate.h"
#include "ScriptedStream.h"
#include "mg3/container/MG3HeaderPacket.h"
#include "mg3/container/MG3MetadataPacket.h"
#include "mg3/container/MG3PacketDB.h"
#include "mg3/database/DBIndirectObjectDelegate.h"
#include "mg3/database/DBIndirectStreamDelegate.h"
#include "mg3/database/DBObjectProxyImpStream.h"

using namespace Quovane;
using mg3test::Bytes;
using mg3test::FileBuilder;
using mg3test::PacketHeader;
using mg3test::ScriptedStream;

namespace {

struct Scanned {
  int64_t headerStart, payload, length;
  int32_t type;
};

std::vector<Scanned> proxiesOf(const MG3PacketDB &db) {
  std::vector<Scanned> out;
  for (const DBObjectProxy *p : db.getProxies()) {
    const auto &t = static_cast<const MG3PacketType &>(p->getType());
    const auto *imp = dynamic_cast<const DBObjectProxyImpStream *>(p->getImp());
    out.push_back({t.getHeaderStart(), imp ? imp->getOffset() : -2, imp ? imp->getLength() : -2, t.getType()});
  }
  return out;
}

// Header packet for image 0, a Metadata packet with odd widths, a Planeset in a two-byte length.
FileBuilder threePackets(std::vector<std::pair<int64_t, int64_t>> &payloads) {
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  payloads.push_back({int64_t(f.lastPayloadOffset()), 40});
  PacketHeader m = mg3test::metadataPacket(3, 0);
  m.widthA = 4;
  m.hasC = 1;
  m.lengthWidth = 1;
  f.packet(m, mg3test::metadataPayload({1, 2, 3}));
  payloads.push_back({int64_t(f.lastPayloadOffset()), 7});
  PacketHeader p = mg3test::planesetPacket(0);
  p.lengthWidth = 2;
  f.packet(p, mg3test::planesetPayload(5, 0, Bytes(3, 0)));
  payloads.push_back({int64_t(f.lastPayloadOffset()), 13});
  return f;
}

}  // namespace

TEST(MG3PacketDB, ScansHeadersInFileOrderWithoutReadingPayloads) {
  std::vector<std::pair<int64_t, int64_t>> payloads;
  ScriptedStream s(threePackets(payloads).bytes());
  // Every payload byte fails to read: the scan must not need one.
  for (auto &p : payloads) s.failReads.push_back({p.first, p.first + p.second});
  MG3PacketDB db;
  ASSERT_EQ(db.read(s), QV_STATUS_SUCCESS);
  const std::vector<Scanned> got = proxiesOf(db);
  ASSERT_EQ(got.size(), 3u);
  const int32_t types[] = {1, 2, 4};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].type, types[i]);
    EXPECT_EQ(got[i].payload, payloads[i].first);
    EXPECT_EQ(got[i].length, payloads[i].second);
  }
  EXPECT_EQ(got[0].headerStart, 8);
  EXPECT_EQ(db.getVersion(), MG3FileVersion());
}

TEST(MG3PacketDB, EdgesOfTheScan) {
  // A header-only file has no proxies.
  ScriptedStream empty(mg3test::fileHeader());
  MG3PacketDB none;
  ASSERT_EQ(none.read(empty), QV_STATUS_SUCCESS);
  EXPECT_EQ(none.getProxies().count(), 0u);

  // One packet whose length is all ones runs to the end.
  FileBuilder f;
  f.packet(mg3test::mg2ImagePacket(0), Bytes(50, 7), mg3test::kLengthToEnd);
  ScriptedStream toEnd(f.bytes());
  MG3PacketDB one;
  ASSERT_EQ(one.read(toEnd), QV_STATUS_SUCCESS);
  ASSERT_EQ(proxiesOf(one).size(), 1u);
  EXPECT_EQ(proxiesOf(one)[0].length, -1);

  // A bad magic is refused before any packet.
  ScriptedStream bad({'m', 's', 'i', 'x', 3, 0, 26, 't', 1, 0, 0});
  MG3PacketDB refused;
  EXPECT_EQ(refused.read(bad), QV_STATUS_MG3_UNSUPPORTED_FORMAT);
  EXPECT_EQ(refused.getProxies().count(), 0u);
}

TEST(MG3PacketDB, ReservedBitsEndTheScanKeepingEarlierProxies) {
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  f.packet(mg3test::planesetPacket(0), mg3test::planesetPayload(5, 0, {}));
  PacketHeader bad = mg3test::headerPacket(1);
  bad.reservedBits = 0x80;
  f.packet(bad, mg3test::headerPayload({}));
  ScriptedStream s(f.bytes());
  MG3PacketDB db;
  EXPECT_EQ(db.read(s), QV_STATUS_MG3_UNSUPPORTED_FORMAT);
  EXPECT_EQ(db.getProxies().count(), 2u);
}

// Packets of the types that no query asks for get no proxy, whatever they hold, and are counted; so is a
// Metadata packet too short for an item's length, empty or of 1 to 3 bytes, which holds no item. An empty
// packet of another type that queries ask for is listed.
TEST(MG3PacketDB, PacketsNoQueryAsksForAreCountedNotListed) {
  const auto empty = mg3test::packetOfType;
  PacketHeader reserved;
  reserved.reservedBits = 0x10;
  const struct {
    const char *name;
    PacketHeader header;
    size_t payload;
    QVStatusCode status;
    // Header, the packet when it is listed, Planeset.
    std::vector<int32_t> types;
    uint64_t unlisted;
  } cases[] = {
      {"00 00 00", empty(0, 1, false), 0, QV_STATUS_SUCCESS, {1, 4}, 1},
      {"type 0, eight-byte length", empty(0, 8, false), 0, QV_STATUS_SUCCESS, {1, 4}, 1},
      {"type 0 with identifiers", empty(0, 1, true), 0, QV_STATUS_SUCCESS, {1, 4}, 1},
      {"type 0 of five bytes", empty(0, 2, false), 5, QV_STATUS_SUCCESS, {1, 4}, 1},
      {"Header, eight-byte length", empty(1, 8, false), 0, QV_STATUS_SUCCESS, {1, 1, 4}, 0},
      {"empty Metadata with identifiers", empty(2, 1, true), 0, QV_STATUS_SUCCESS, {1, 4}, 1},
      {"Metadata of one byte", empty(2, 1, true), 1, QV_STATUS_SUCCESS, {1, 4}, 1},
      {"Metadata of three bytes", empty(2, 1, true), 3, QV_STATUS_SUCCESS, {1, 4}, 1},
      {"Metadata of four bytes", empty(2, 1, true), 4, QV_STATUS_SUCCESS, {1, 2, 4}, 0},
      {"empty MG2Image", empty(7, 4, false), 0, QV_STATUS_SUCCESS, {1, 7, 4}, 0},
      {"Index, one-byte length", empty(3, 1, false), 0, QV_STATUS_SUCCESS, {1, 4}, 1},
      {"Index of 300 bytes", empty(3, 2, true), 300, QV_STATUS_SUCCESS, {1, 4}, 1},
      {"Contents with identifiers", empty(6, 2, true), 0, QV_STATUS_SUCCESS, {1, 4}, 1},
      {"unnamed type 5 of one byte", empty(5, 1, false), 1, QV_STATUS_SUCCESS, {1, 4}, 1},
      {"unnamed type 9, one identifier", empty(9, 1, true), 0, QV_STATUS_SUCCESS, {1, 4}, 1},
      {"unnamed type 15, four-byte length", empty(15, 4, false), 0, QV_STATUS_SUCCESS, {1, 4}, 1},
      {"reserved bits of a whole header", reserved, 0, QV_STATUS_MG3_UNSUPPORTED_FORMAT, {1}, 0},
  };
  for (const auto &c : cases) {
    FileBuilder f;
    f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
    f.raw(mg3test::packetHeader(c.header, c.payload));
    const int64_t after = int64_t(f.bytes().size());
    f.raw(Bytes(c.payload, 0x41));
    const int64_t next = int64_t(f.bytes().size());
    f.packet(mg3test::planesetPacket(0), mg3test::planesetPayload(5, 0, {}));
    ScriptedStream s(f.bytes());
    // A refused header ends the scan: nothing after it is read.
    if (c.status != QV_STATUS_SUCCESS) s.failReads.push_back({after, int64_t(f.bytes().size())});
    MG3PacketDB db;
    EXPECT_EQ(db.read(s), c.status) << c.name;
    std::vector<int32_t> types;
    for (const Scanned &p : proxiesOf(db)) types.push_back(p.type);
    EXPECT_EQ(types, c.types) << c.name;
    EXPECT_EQ(db.getUnlistedCount(), c.unlisted) << c.name;
    // The packet lies where its header ends and holds its bytes.
    if (c.types.size() == 3) {
      EXPECT_EQ(proxiesOf(db)[1].payload, after) << c.name;
      EXPECT_EQ(proxiesOf(db)[1].length, int64_t(c.payload)) << c.name;
    }
    // The scan goes on after the packet.
    if (c.types.size() >= 2) {
      EXPECT_EQ(proxiesOf(db).back().headerStart, next) << c.name;
    }
  }
}

namespace {

// A Header packet, then `zeros` zero bytes, then `rest`.
Bytes withZeros(int64_t zeros, const Bytes &rest) {
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  f.raw(Bytes(size_t(zeros), 0));
  f.raw(rest);
  return f.bytes();
}

Bytes planeset() {
  return FileBuilder(Bytes()).packet(mg3test::planesetPacket(0), mg3test::planesetPayload(5, 0, {})).bytes();
}

}  // namespace

// Zero bytes read as an empty packet every three bytes, which get no proxy: a run of them that anything
// follows is skipped, and the scan reads on where it ends, the zero bytes left over (one or two) beginning
// the next header; a run that lasts to the end is zero padding, after which there is no packet. Either
// way the scan costs what the run's bytes cost to read, never a proxy per three of them.
TEST(MG3PacketDB, ZeroBytesAreSkippedAndEndThePacketsOnlyAtTheEnd) {
  // 00 00 and a one-byte length: a packet of type 0 holding four bytes, then a Planeset, which is where the
  // scan goes on only when the leftover zero bytes began that packet.
  Bytes typeZeroOfFour = {0x04, 1, 2, 3, 4};
  const Bytes after = planeset();
  typeZeroOfFour.insert(typeZeroOfFour.end(), after.begin(), after.end());
  const struct {
    const char *name;
    int64_t zeros;
    Bytes rest;
    std::vector<int32_t> types;
  } cases[] = {
      {"one zero triple before a packet", 3, planeset(), {1, 4}},
      {"two", 6, planeset(), {1, 4}},
      {"five", 15, planeset(), {1, 4}},
      {"a run longer than every piece it is read in", 3 * 100000, planeset(), {1, 4}},
      {"a run two bytes past its last triple, then a length", 3 * 7 + 2, typeZeroOfFour, {1, 4}},
      {"the same, long", 3 * 50000 + 2, typeZeroOfFour, {1, 4}},
      {"three zero bytes at the end", 3, {}, {1}},
      {"four", 4, {}, {1}},
      {"five", 5, {}, {1}},
      {"a long run to the end", 3 * 100000 + 1, {}, {1}},
  };
  for (const auto &c : cases) {
    const Bytes bytes = withZeros(c.zeros, c.rest);
    ScriptedStream s(bytes);
    MG3PacketDB db;
    EXPECT_EQ(db.read(s), QV_STATUS_SUCCESS) << c.name;
    const std::vector<Scanned> got = proxiesOf(db);
    std::vector<int32_t> types;
    for (const Scanned &p : got) types.push_back(p.type);
    EXPECT_EQ(types, c.types) << c.name;
    if (got.size() == 2) {
      EXPECT_EQ(got[1].headerStart, int64_t(bytes.size() - planeset().size())) << c.name;
      EXPECT_EQ(got[1].payload + got[1].length, int64_t(bytes.size())) << c.name;
    }
    // The zero triples before anything are counted, and so is the packet the leftover zeros begin.
    if (!c.rest.empty()) {
      EXPECT_EQ(db.getUnlistedCount(), uint64_t(c.zeros / 3 + (c.zeros % 3 != 0))) << c.name;
    }
  }

  // A read that fails inside the run fails the scan, with the packets before it kept.
  const Bytes bytes = withZeros(3 * 1000, planeset());
  ScriptedStream s(bytes);
  const int64_t run = int64_t(bytes.size() - planeset().size()) - 3 * 1000;
  s.failReads.push_back({run + 2000, run + 2001});
  MG3PacketDB db;
  EXPECT_EQ(db.read(s), QV_STATUS_MG3_READ_FAILED);
  EXPECT_EQ(db.getProxies().count(), 1u);
}

// Where the stream knows that zero bytes are a hole (a sparse file's), the scan passes over it: nothing
// of it is read past the piece of the run that reached into it.
TEST(MG3PacketDB, ALongRunOfZerosIsPassedOverWhereTheStreamKnowsItAHole) {
  const int64_t zeros = 3 * 1000000;
  for (bool last : {false, true}) {
    const Bytes bytes = withZeros(zeros, last ? Bytes() : planeset());
    ScriptedStream s(bytes);
    const int64_t run = int64_t(bytes.size()) - (last ? 0 : int64_t(planeset().size())) - zeros;
    const std::pair<int64_t, int64_t> hole = {run + 16384, run + zeros - 4096};
    s.holes.push_back(hole);
    s.failReads.push_back({hole.first + 65536, hole.second});
    MG3PacketDB db;
    EXPECT_EQ(db.read(s), QV_STATUS_SUCCESS) << last;
    EXPECT_EQ(db.getProxies().count(), last ? 1u : 2u) << last;
  }
}

TEST(MG3PacketDB, BytesTooFewForTheHeaderTheyBeginEndThePackets) {
  PacketHeader cut;
  cut.type = 2;
  cut.reservedBits = 0x80;
  cut.hasC = 1;
  const Bytes cutHeader = mg3test::packetHeader(cut, 0);
  const struct {
    const char *name;
    Bytes trailer;
  } cases[] = {
      {"one zero byte", {0}}, {"two zero bytes", {0, 0}},
      {"a newline", {'\n'}},  {"junk", {'j', 'u', 'n', 'k'}},
      {"FF", {0xFF}},         {"a header with reserved bits, cut", Bytes(cutHeader.begin(), cutHeader.end() - 1)},
  };
  for (const auto &c : cases) {
    FileBuilder f;
    f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
    f.packet(mg3test::planesetPacket(0), mg3test::planesetPayload(5, 0, {}));
    f.raw(c.trailer);
    ScriptedStream s(f.bytes());
    MG3PacketDB db;
    EXPECT_EQ(db.read(s), QV_STATUS_SUCCESS) << c.name;
    EXPECT_EQ(db.getProxies().count(), 2u) << c.name;
  }
  // A read that falls short before the end is no trailer.
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  const int64_t second = int64_t(f.bytes().size());
  f.packet(mg3test::planesetPacket(0), mg3test::planesetPayload(5, 0, {}));
  ScriptedStream s(f.bytes());
  s.failReads.push_back({second + 2, second + 3});
  MG3PacketDB db;
  EXPECT_EQ(db.read(s), QV_STATUS_MG3_READ_FAILED);
  EXPECT_EQ(db.getProxies().count(), 1u);
}

TEST(MG3PacketDB, HostileLengthsEndInBoundedTimeAndMemory) {
  struct Case {
    uint64_t length;
    QVStatusCode status;
    size_t proxies;
  } cases[] = {
      {uint64_t(1) << 63, QV_STATUS_MG3_UNSUPPORTED_FORMAT, 1},
      {~uint64_t(0) - 1, QV_STATUS_MG3_UNSUPPORTED_FORMAT, 1},
      {0x7FFFFFFFFFFFFFF0ull, QV_STATUS_MG3_UNSUPPORTED_FORMAT, 1},
      // Far past the end: the seek succeeds, as a file stream's does, and the scan ends.
      {uint64_t(1) << 62, QV_STATUS_SUCCESS, 2},
  };
  for (const Case &c : cases) {
    FileBuilder f;
    f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
    f.raw(mg3test::packetHeader(mg3test::planesetPacket(0), c.length));
    f.raw(Bytes(64, 0));
    ScriptedStream s(f.bytes());
    MG3PacketDB db;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(db.read(s), c.status) << c.length;
    EXPECT_EQ(db.getProxies().count(), c.proxies) << c.length;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

// The scan asks the stream where it starts and where it ends, reads headers in pieces and seeks over the
// payloads that reach past a piece: each of those failing fails the scan, with the proxies before it.
TEST(MG3PacketDB, FailedPositionQueriesSeeksAndReadsAreFailures) {
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  const int64_t second = int64_t(f.bytes().size());
  f.packet(mg3test::metadataPacket(3, 0), mg3test::metadataPayload(Bytes(100000, 7)));
  const int64_t third = int64_t(f.bytes().size());
  f.packet(mg3test::planesetPacket(0), mg3test::planesetPayload(5, 0, {}));
  const int64_t end = int64_t(f.bytes().size());
  struct Case {
    const char *what;
    std::function<void(ScriptedStream &)> script;
    QVStatusCode status;
    size_t proxies;
  } cases[] = {
      {"tell where the packets start", [&](ScriptedStream &s) { s.failTellAt.insert(8); }, QV_STATUS_MG3_READ_FAILED,
       0},
      {"tell at the end", [&](ScriptedStream &s) { s.failTellAt.insert(end); }, QV_STATUS_MG3_READ_FAILED, 0},
      {"seek back from the end", [&](ScriptedStream &s) { s.failSeekTo.insert(8); }, QV_STATUS_MG3_READ_FAILED, 0},
      {"seek over a long payload", [&](ScriptedStream &s) { s.failSeekTo.insert(third); }, QV_STATUS_FAILURE, 2},
      {"short read in a header",
       [&](ScriptedStream &s) {
         s.failReads.push_back({second + 1, second + 2});
       },
       QV_STATUS_MG3_READ_FAILED, 1},
      {"short read with an error status",
       [&](ScriptedStream &s) {
         s.failReads.push_back({third + 2, third + 3});
         s.errorStatus = 77;
       },
       77, 2},
  };
  for (const Case &c : cases) {
    ScriptedStream s(f.bytes());
    ASSERT_EQ(s.seek(8, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
    c.script(s);
    MG3PacketDB db;
    EXPECT_EQ(db.readPackets(s, -1), c.status) << c.what;
    EXPECT_EQ(db.getProxies().count(), c.proxies) << c.what;
  }
  // Read over a count of bytes, the scan's own position query is the one that fails.
  ScriptedStream s(f.bytes());
  ASSERT_EQ(s.seek(8, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  s.failTellAt.insert(8);
  s.errorStatus = 77;
  MG3PacketDB db;
  EXPECT_EQ(db.readPackets(s, end - 8), 77);
}

TEST(MG3PacketDB, LoadsEachPacketOnceAndKeepsIt) {
  std::vector<std::pair<int64_t, int64_t>> payloads;
  ScriptedStream s(threePackets(payloads).bytes());
  MG3PacketDB db;
  ASSERT_EQ(db.read(s), QV_STATUS_SUCCESS);
  MG3Packet *first = nullptr, *second = nullptr;
  ASSERT_EQ(db.findPacket(MG3PacketType(1, -1, -1, 0, 255, 255), first), QV_STATUS_SUCCESS);
  ASSERT_NE(first, nullptr);
  const int readsAfterLoad = s.reads;
  ASSERT_EQ(db.findPacket(MG3PacketType(1, -1, -1, 0, 255, 255), second), QV_STATUS_SUCCESS);
  EXPECT_EQ(first, second);
  EXPECT_EQ(s.reads, readsAfterLoad);
  EXPECT_EQ(static_cast<MG3HeaderPacket *>(first)->getImageInfo()->getWidth(), 4u);

  MG3Packet *missing = first;
  ASSERT_EQ(db.findPacket(MG3PacketType(1, -1, -1, 9, 255, 255), missing), QV_STATUS_SUCCESS);
  EXPECT_EQ(missing, nullptr);
}

TEST(MG3PacketDB, TemplatesFindOneOrManyAndNeverFailForWantOfMatches) {
  FileBuilder f;
  f.packet(mg3test::metadataPacket(1, 0), mg3test::metadataPayload({1}));
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  f.packet(mg3test::metadataPacket(3, 0), mg3test::metadataPayload({2, 3}));
  ScriptedStream s(f.bytes());
  MG3PacketDB db;
  ASSERT_EQ(db.read(s), QV_STATUS_SUCCESS);
  const MG3PacketType anyMetadata(2, -1, -1, -1, 255, 255);
  DBObjectProxy *proxy = reinterpret_cast<DBObjectProxy *>(1);
  ASSERT_EQ(db.findProxy(anyMetadata, proxy), QV_STATUS_SUCCESS);
  EXPECT_EQ(proxy, nullptr);
  MG3List<MG3Packet *> packets;
  ASSERT_EQ(db.findPackets(anyMetadata, packets), QV_STATUS_SUCCESS);
  ASSERT_EQ(packets.count(), 2u);
  EXPECT_EQ((*packets.begin())->getPacketType().getA(), 1);
  EXPECT_EQ(static_cast<MG3MetadataPacket *>(*++packets.begin())->getLength(), 2u);
  // A comparison of the caller's own replaces the template's matching.
  auto byKind3 = [](const DBObjectType &, const DBObjectType &t) {
    return static_cast<const MG3PacketType &>(t).getA() == 3;
  };
  MG3Packet *kind3;
  ASSERT_EQ(db.findPacketWith(anyMetadata, kind3, byKind3), QV_STATUS_SUCCESS);
  ASSERT_NE(kind3, nullptr);
  EXPECT_EQ(kind3->getPacketType().getA(), 3);
}

// The database finds a template's candidates by type and image; whatever it looks at, a query finds what
// a walk of every proxy finds, in file order: packets of every image and of none (C all ones matches any
// image), runs of empty ones, and proxies added and removed after the scan.
TEST(MG3PacketDB, TemplatesFindWhatAWalkOfEveryProxyFinds) {
  std::mt19937 random(63);
  FileBuilder f;
  for (int i = 0; i < 400; ++i) {
    PacketHeader h;
    h.type = std::vector<int>{1, 2, 4, 7}[random() % 4];
    h.a = uint32_t(random() % 3);
    h.c = std::vector<uint32_t>{0, 1, 2, 3, 0xFFFFFFFFu}[random() % 5];
    h.hasC = 1;
    f.packet(h, Bytes(random() % 3, 0x41));
  }
  ScriptedStream s(f.bytes());
  MG3PacketDB db;
  ASSERT_EQ(db.read(s), QV_STATUS_SUCCESS);
  for (uint32_t image : {1u, 0xFFFFFFFFu, 5u}) {
    std::unique_ptr<MG3MetadataPacket> item(MG3MetadataPacket::create(MG3PacketType(2, 1, 0, int32_t(image), 0, 0)));
    item->setData(new uint8_t[1]{7}, 1);
    ASSERT_NE(db.addObject(*item), nullptr);
  }
  // The first, one in the scan's, the last of the scan's, the middle one of those added.
  const size_t count = db.getProxies().count();
  // Kept until the end, so that a query that still found one would answer it.
  std::vector<std::unique_ptr<DBObjectProxy>> removed;
  for (size_t at : {size_t(0), size_t(57), count - 6, count - 5}) {
    removed.emplace_back(*std::next(db.getProxies().begin(), long(at)));
    ASSERT_TRUE(db.removeProxy(removed.back().get()));
  }
  for (int32_t type : {-1, 1, 2, 4, 7, 9})
    for (int32_t a : {-1, 0, 1})
      for (int32_t c : {-1, 0, 1, 3, 5, 6}) {
        SCOPED_TRACE(testing::Message() << "type " << type << ", A " << a << ", C " << c);
        const MG3PacketType templateType(type, a, -1, c, 255, 255);
        std::vector<DBObjectProxy *> walked;
        for (DBObjectProxy *proxy : db.getProxies())
          if (templateType.matches(proxy->getType())) walked.push_back(proxy);
        MG3List<DBObjectProxy *> found;
        ASSERT_EQ(db.findProxies(templateType, found), QV_STATUS_SUCCESS);
        EXPECT_EQ(std::vector<DBObjectProxy *>(found.begin(), found.end()), walked);
        DBObjectProxy *one;
        ASSERT_EQ(db.findProxy(templateType, one), QV_STATUS_SUCCESS);
        EXPECT_EQ(one, walked.size() == 1 && walked[0]->getRun() == 1 ? walked[0] : nullptr);
      }
}

TEST(MG3PacketDB, APacketWithoutAClassOrWithAShortPayloadFailsToLoadAndStaysUnloaded) {
  FileBuilder f;
  PacketHeader index;
  index.type = 3;
  f.packet(index, Bytes(4, 0));
  const int64_t indexPayload = int64_t(f.lastPayloadOffset());
  // A Header packet whose length points past the end of the file.
  f.packet(mg3test::headerPacket(1), Bytes(10, 0), 40);
  ScriptedStream s(f.bytes());
  MG3PacketDB db;
  ASSERT_EQ(db.read(s), QV_STATUS_SUCCESS);
  // The Index packet is counted, not listed: no query finds it.
  ASSERT_EQ(db.getProxies().count(), 1u);
  EXPECT_EQ(db.getUnlistedCount(), 1u);
  DBObject *none = nullptr;
  EXPECT_EQ(db.findObject(MG3PacketType(3, -1, -1, -1, 0, 0), none), QV_STATUS_SUCCESS);
  EXPECT_EQ(none, nullptr);
  // Listed through the write side, it fails to load, and stays unloaded for the next try.
  DBObjectProxy *added = db.addStreamRange(MG3PacketType(3, 0, 0, 0, 0, 0), &s, indexPayload, 4);
  ASSERT_NE(added, nullptr);
  for (int attempt = 0; attempt < 2; ++attempt) {
    DBObject *object = nullptr;
    EXPECT_EQ(db.findObject(MG3PacketType(3, -1, -1, -1, 0, 0), object), QV_STATUS_MG3_INVALID_STATE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(added->getImp()->loadedObject(), nullptr);
    MG3Packet *header;
    EXPECT_EQ(db.findPacket(MG3PacketType(1, -1, -1, 1, 0, 0), header), QV_STATUS_MG3_READ_FAILED);
  }
  EXPECT_EQ(db.loadAll(), QV_STATUS_MG3_READ_FAILED);
}

TEST(MG3PacketDB, ProxiesAreEqualOnlyWhenLoaded) {
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  ScriptedStream s1(f.bytes()), s2(f.bytes());
  MG3PacketDB a, b;
  ASSERT_EQ(a.read(s1), QV_STATUS_SUCCESS);
  ASSERT_EQ(b.read(s2), QV_STATUS_SUCCESS);
  EXPECT_FALSE(a.equals(b));
  ASSERT_EQ(a.loadAll(), QV_STATUS_SUCCESS);
  ASSERT_EQ(b.loadAll(), QV_STATUS_SUCCESS);
  EXPECT_TRUE(a.equals(b));
}

TEST(MG3PacketDB, ACopyWritesTheCanonicalFileBackByteForByte) {
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  f.packet(mg3test::metadataPacket(1, 0), mg3test::metadataPayload({5, 6, 7}));
  f.packet(mg3test::mg2ImagePacket(2), Bytes(20, 9));
  ScriptedStream s(f.bytes());
  MG3PacketDB db;
  ASSERT_EQ(db.read(s), QV_STATUS_SUCCESS);
  // A loaded Metadata packet is written from memory, the others are copied from the stream.
  MG3Packet *metadata;
  ASSERT_EQ(db.findPacket(MG3PacketType(2, 1, 0, 0, 0, 0), metadata), QV_STATUS_SUCCESS);
  MG3PacketDB copy;
  ASSERT_EQ(copy.copyFrom(db), QV_STATUS_SUCCESS);
  ASSERT_EQ(copy.getProxies().count(), 3u);
  ScriptedStream out({});
  ASSERT_EQ(copy.write(out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out.bytes(), f.bytes());
}

namespace {

// Writes a fixed Metadata payload and counts how often it is asked.
struct PayloadDelegate : DBIndirectStreamDelegate {
  Bytes payload;
  int calls = 0;
  QVStatusCode writePayload(QVIOStreamInf &stream) override {
    ++calls;
    return stream.write(payload.data(), static_cast<uint32_t>(payload.size())) == payload.size()
               ? QV_STATUS_SUCCESS
               : QV_STATUS_MG3_WRITE_FAILED;
  }
};

// Makes Metadata packets holding one byte, the image index.
struct MetadataMaker : DBIndirectObjectDelegate {
  QVStatusCode createObject(const DBObjectType &type, DBObject *&out) override {
    const auto &t = static_cast<const MG3PacketType &>(type);
    MG3MetadataPacket *p = MG3MetadataPacket::create(t);
    p->setData(new uint8_t[1]{static_cast<uint8_t>(t.getC())}, 1);
    out = p;
    return QV_STATUS_SUCCESS;
  }
};

}  // namespace

TEST(MG3PacketDB, AddedProxiesLoadAndWriteThroughTheirSources) {
  MG3PacketDB db;
  auto payload = std::make_shared<PayloadDelegate>();
  payload->payload = mg3test::metadataPayload({4, 5});
  ASSERT_NE(db.addIndirectStream(MG3PacketType(2, 1, 0, 0, 0, 0), payload), nullptr);
  ASSERT_NE(db.addIndirectObject(MG3PacketType(2, 1, 0, 6, 0, 0), std::make_shared<MetadataMaker>()), nullptr);
  std::unique_ptr<MG3MetadataPacket> plain(MG3MetadataPacket::create(MG3PacketType(2, 3, 0, 0, 0, 0)));
  plain->setData(new uint8_t[2]{8, 9}, 2);
  ASSERT_NE(db.addObject(*plain), nullptr);

  MG3Packet *first;
  ASSERT_EQ(db.findPacket(MG3PacketType(2, 1, 0, 0, 0, 0), first), QV_STATUS_SUCCESS);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(static_cast<MG3MetadataPacket *>(first)->getLength(), 2u);
  MG3Packet *made;
  ASSERT_EQ(db.findPacket(MG3PacketType(2, 1, 0, 6, 0, 0), made), QV_STATUS_SUCCESS);
  EXPECT_EQ(static_cast<MG3MetadataPacket *>(made)->getData()[0], 6);

  // A copy writes its packets out; the loaded ones from memory.
  MG3PacketDB copy;
  ASSERT_EQ(copy.copyFrom(db), QV_STATUS_SUCCESS);
  ScriptedStream out({});
  ASSERT_EQ(copy.write(out), QV_STATUS_SUCCESS);
  FileBuilder expected;
  expected.packet(mg3test::metadataPacket(1, 0), mg3test::metadataPayload({4, 5}));
  expected.packet(mg3test::metadataPacket(1, 6), mg3test::metadataPayload({6}));
  expected.packet(mg3test::metadataPacket(3, 0), mg3test::metadataPayload({8, 9}));
  EXPECT_EQ(out.bytes(), expected.bytes());
  EXPECT_EQ(payload->calls, 1);

  DBObjectProxy *last = *--db.getProxies().end();
  ASSERT_TRUE(db.removeProxy(last));
  EXPECT_FALSE(db.removeProxy(last));
  delete last;
  EXPECT_EQ(db.getProxies().count(), 2u);
}

namespace {

struct Progress : QVIProgressDelegate {
  std::vector<float> told;
  QVStatusCode setProgress(float fraction) override {
    told.push_back(fraction);
    return QV_STATUS_SUCCESS;
  }
};

// Answers stop (a status other than success) on the given call, counting from 1.
struct Interrupt : QVIInterruptDelegate {
  int stopAt = 0, calls = 0;
  QVStatusCode getInterrupt() override { return ++calls == stopAt ? QVStatusCode(7) : QVStatusCode(QV_STATUS_SUCCESS); }
};

}  // namespace

TEST(MG3PacketDB, WritingReportsProgressAndStopsWhenInterrupted) {
  FileBuilder f;
  for (uint32_t image = 0; image < 4; ++image)
    f.packet(mg3test::metadataPacket(1, image), mg3test::metadataPayload({static_cast<uint8_t>(image)}));
  ScriptedStream s(f.bytes());
  MG3PacketDB db;
  ASSERT_EQ(db.read(s), QV_STATUS_SUCCESS);
  Progress progress;
  Interrupt interrupt;
  db.setProgressDelegate(&progress);
  db.setInterruptDelegate(&interrupt);
  ScriptedStream whole({});
  ASSERT_EQ(db.write(whole), QV_STATUS_SUCCESS);
  EXPECT_EQ(whole.bytes(), f.bytes());
  // The share of proxies written before each one, then the end.
  EXPECT_EQ(progress.told, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));

  interrupt.calls = 0;
  interrupt.stopAt = 2;
  ScriptedStream stopped({});
  EXPECT_EQ(db.write(stopped), 7);
  FileBuilder two;
  two.packet(mg3test::metadataPacket(1, 0), mg3test::metadataPayload({0}));
  two.packet(mg3test::metadataPacket(1, 1), mg3test::metadataPayload({1}));
  EXPECT_EQ(stopped.bytes(), two.bytes());
}
