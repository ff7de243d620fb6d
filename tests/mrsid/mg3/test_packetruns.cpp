// Packets that hold nothing a query can tell apart: counted, or folded into the run of the first of their
// key. Over a table of packet spellings repeated once, twice and many times, among real packets, the
// database and the container answer every query the system makes as a plain list of every packet, made
// by a parser of the test's own, says they must; and what the database holds does not grow with the
// count.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "HeapCount.h"
#include "MG3TestWriter.h"
#include "ScriptedStream.h"
#include "mg3/container/DBObjectProxyImpStream.h"
#include "mg3/container/MG3ContainerMetadata.h"
#include "mg3/container/MG3FileSimpleContainer.h"
#include "mg3/container/MG3MemoryStream.h"

using namespace Quovane;
using mg3test::Bytes;
using mg3test::FileBuilder;
using mg3test::PacketHeader;
using mg3test::ScriptedStream;

namespace {

// One packet of the file as its bytes say, read without the kit.
struct Plain {
  int64_t start = 0;
  int type = 0;
  uint32_t a = 0, b = 0, c = 0;
  uint8_t major = 0, minor = 0;
  uint64_t length = 0;
  Bytes payload;

  bool queried() const { return type == 1 || type == 2 || type == 4 || type == 7; }
  bool empty() const { return length == 0; }
  auto key() const { return std::make_tuple(type, a, b, c, major, minor); }
};

// Every packet after the file header, zero triples too; the files here end with a whole packet.
std::vector<Plain> plainPackets(const Bytes &file) {
  static const size_t widths[4] = {0, 1, 2, 4}, lengths[4] = {1, 2, 4, 8};
  std::vector<Plain> out;
  size_t at = 8;
  const auto number = [&](size_t width) {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v = v << 8 | file.at(at++);
    return v;
  };
  while (at < file.size()) {
    Plain p;
    p.start = int64_t(at);
    const uint8_t byte0 = file.at(at++), byte1 = file.at(at++);
    p.type = byte0 & 15;
    p.a = uint32_t(number(widths[byte1 >> 6]));
    p.b = uint32_t(number(widths[(byte1 >> 4) & 3]));
    if (byte1 & 8) number(4);
    if (byte1 & 4) p.c = uint32_t(number(4));
    if (byte0 & 0x40) {
      p.major = uint8_t(number(1));
      p.minor = uint8_t(number(1));
    }
    p.length = number(lengths[byte1 & 3]);
    p.payload.assign(file.begin() + long(at), file.begin() + long(at + p.length));
    at += p.length;
    out.push_back(p);
  }
  return out;
}

// What a query must find: the matching packets in file order, an empty one whose key an earlier empty one
// has standing in that one's run, with the count of the packets each entry stands for.
struct Found {
  int64_t start;
  uint64_t packets;
  bool operator==(const Found &o) const { return start == o.start && packets == o.packets; }
  friend void PrintTo(const Found &f, std::ostream *os) { *os << f.packets << " at " << f.start; }
};

bool matches(const MG3PacketType &t, const Plain &p) {
  const auto field = [](int32_t want, uint32_t got) {
    return want == -1 || int32_t(got) == -1 || want == int32_t(got);
  };
  return field(t.getType(), uint32_t(p.type)) && field(t.getA(), p.a) && field(t.getB(), p.b) && field(t.getC(), p.c);
}

std::vector<Found> expectedMatches(const std::vector<Plain> &plain, const MG3PacketType &t) {
  std::vector<Found> out;
  std::map<std::tuple<int, uint32_t, uint32_t, uint32_t, uint8_t, uint8_t>, size_t> firstEmpty;
  for (const Plain &p : plain) {
    if (!p.queried() || !matches(t, p)) continue;
    if (p.empty()) {
      const auto known = firstEmpty.find(p.key());
      if (known != firstEmpty.end()) {
        ++out[known->second].packets;
        continue;
      }
      firstEmpty[p.key()] = out.size();
    }
    out.push_back({p.start, 1});
  }
  return out;
}

std::vector<Found> foundMatches(const MG3PacketDB &db, const MG3PacketType &t) {
  MG3List<DBObjectProxy *> proxies;
  EXPECT_EQ(db.findProxies(t, proxies), QV_STATUS_SUCCESS);
  std::vector<Found> out;
  for (const DBObjectProxy *p : proxies)
    out.push_back({static_cast<const MG3PacketType &>(p->getType()).getHeaderStart(), p->getRun()});
  return out;
}

// The queries the system makes of a file whose images are 0 to 2.
std::vector<MG3PacketType> systemQueries() {
  std::vector<MG3PacketType> out = {MG3PacketType::ofKind(MG3PacketType::kMetadata),
                                    MG3PacketType::ofKind(MG3PacketType::kHeader)};
  for (int32_t image : {0, 1, 2}) {
    out.push_back(MG3PacketType::ofImage(MG3PacketType::kHeader, image));
    out.push_back(MG3PacketType::ofImage(MG3PacketType::kPlaneset, image));
    out.push_back(MG3PacketType(MG3PacketType::kMG2Image, 0, 0, image, 0, 0));
    for (int32_t kind : {1, 3}) out.push_back(MG3PacketType(MG3PacketType::kMetadata, kind, 0, image, 0, 0));
  }
  return out;
}

std::vector<MG3ImageDesc> expectedImages(const std::vector<Plain> &plain) {
  std::vector<MG3ImageDesc> out;
  for (const Plain &p : plain) {
    if (p.type != 1 && p.type != 7) continue;
    bool listed = false;
    for (const MG3ImageDesc &d : out) listed = listed || d.imageId == int32_t(p.c);
    if (!listed)
      out.push_back(MG3ImageDesc(int32_t(p.c), p.type == 1 ? MG3ImageDesc::kMG3Image : MG3ImageDesc::kMG2Image));
  }
  return out;
}

// A metadata item as the container copies it: the only packet of its triple, holding the bytes after
// its length (none for a payload too short for one); none when no packet or several have the triple.
std::optional<Bytes> expectedItem(const std::vector<Plain> &plain, uint32_t kind, uint32_t id, uint32_t image) {
  std::vector<const Plain *> same;
  for (const Plain &p : plain)
    if (p.type == 2 && p.a == kind && p.b == id && p.c == image) same.push_back(&p);
  if (same.size() != 1) return std::nullopt;
  const Bytes &payload = same[0]->payload;
  return payload.size() < 4 ? Bytes() : Bytes(payload.begin() + 4, payload.end());
}

Bytes packet(const PacketHeader &h, const Bytes &payload = {}) {
  Bytes out = mg3test::packetHeader(h, payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

PacketHeader narrow(PacketHeader h) {
  h.lengthWidth = 1;
  return h;
}

Bytes concat(const std::vector<Bytes> &parts) {
  Bytes out;
  for (const Bytes &part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A piece of a file (a packet or several): its bytes once, or as often as the row's count says.
struct Piece {
  Bytes bytes;
  bool repeated;
};

Bytes fileOf(const std::vector<Piece> &pieces, int count) {
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  for (const Piece &piece : pieces)
    for (int i = 0; i < (piece.repeated ? count : 1); ++i) f.raw(piece.bytes);
  f.packet(mg3test::planesetPacket(0), mg3test::planesetPayload(5, 0, {}));
  return f.bytes();
}

struct Scan {
  QVStatusCode status;
  size_t proxies;
  uint64_t unlisted;
  int64_t heap;  // the peak of the heap above what was in use before, while the database was read
};

Scan scanOf(MG3PacketDB &db, ScriptedStream &s) {
  const int64_t before = heapcount::startPeak();
  const QVStatusCode status = db.read(s);
  return {status, db.getProxies().count(), db.getUnlistedCount(), heapcount::peakSince(before)};
}

}  // namespace

TEST(MG3PacketRuns, QueriesAnswerAsThePlainListOfPacketsAndMemoryStaysWithTheKeys) {
  using mg3test::headerPacket;
  using mg3test::metadataPacket;
  const Bytes zeros3 = {0, 0, 0}, index = {3, 0, 0}, contents = {6, 0, 0}, classless = {9, 0, 0};
  const Bytes emptyMetadata = {2, 0, 0}, emptyHeader = {1, 0, 0}, emptyPlaneset = {4, 0, 0}, emptyMG2 = {7, 0, 0};
  const Bytes typeZeroWide = {0, 3, 0, 0, 0, 0, 0, 0, 0, 0}, oneClasslessByte = {9, 0, 1, 0x41};
  // The same empty Metadata key (kind 0, id 0, image 0) with a one-byte A, and an empty Header with a D,
  // which takes no part: either folds into the run of the plain spelling.
  const Bytes emptyMetadataWideA = {2, 0x40, 0, 0}, emptyHeaderWithD = {1, 0x08, 0, 0, 0, 9, 0};
  // Version bytes do: a Metadata packet of version 0.1 is a key of its own.
  const Bytes emptyMetadataVersioned = {0x42, 0, 0, 1, 0};
  const Bytes realItem = packet(narrow(metadataPacket(1, 0)), mg3test::metadataPayload({9, 8}));
  const Bytes emptyItem = packet(narrow(metadataPacket(1, 0)));
  const Bytes emptyItemOfImage1 = packet(narrow(metadataPacket(1, 1)));
  const Bytes properties = packet(narrow(metadataPacket(3, 0)), mg3test::metadataPayload({0}));
  const Bytes emptyHeader1 = packet(narrow(headerPacket(1))), emptyHeader2 = packet(narrow(headerPacket(2)));
  const Bytes emptyMG2Of2 = packet(narrow(mg3test::mg2ImagePacket(2)));
  const struct {
    const char *name;
    std::vector<Piece> pieces;
  } cases[] = {
      {"zero triples", {{zeros3, true}}},
      {"empty Index", {{index, true}}},
      {"empty Contents", {{contents, true}}},
      {"a classless type", {{classless, true}}},
      {"empty Metadata", {{emptyMetadata, true}}},
      {"type 0, eight-byte length", {{typeZeroWide, true}}},
      {"one byte of a classless type", {{oneClasslessByte, true}}},
      {"empty Header", {{emptyHeader, true}}},
      {"empty Planeset", {{emptyPlaneset, true}}},
      {"empty MG2Image", {{emptyMG2, true}}},
      {"empty Metadata and Index interleaved", {{emptyMetadata, true}, {index, true}}},
      {"spellings of one key interleaved", {{emptyMetadata, true}, {emptyMetadataWideA, true}, {classless, true}}},
      {"a Header with and without D", {{emptyHeaderWithD, true}, {zeros3, true}, {emptyHeader, true}}},
      {"versions make keys", {{emptyMetadata, true}, {emptyMetadataVersioned, true}}},
      {"distinct keys, each repeated",
       {{emptyHeader1, true}, {emptyItemOfImage1, true}, {emptyHeader2, true}, {emptyMG2Of2, true}}},
      {"five spellings in turn",
       {{concat({emptyMetadata, index, emptyHeader1, emptyItemOfImage1, oneClasslessByte}), true}}},
      {"an empty item after a real one of its key", {{realItem, false}, {emptyItem, true}}},
      {"an empty item before a real one of its key", {{emptyItem, true}, {realItem, false}}},
      {"empty packets between real ones",
       {{properties, false}, {index, true}, {emptyItem, true}, {realItem, false}, {emptyMetadata, true}}},
  };
  for (const auto &c : cases) {
    std::optional<Scan> twice;
    for (const int count : {1, 2, 500}) {
      const std::string name = std::string(c.name) + " x" + std::to_string(count);
      const Bytes bytes = fileOf(c.pieces, count);
      const std::vector<Plain> plain = plainPackets(bytes);

      ScriptedStream s(bytes);
      MG3PacketDB db;
      const Scan scan = scanOf(db, s);
      ASSERT_EQ(scan.status, QV_STATUS_SUCCESS) << name;
      uint64_t unlisted = 0;
      for (const Plain &p : plain) unlisted += !p.queried();
      EXPECT_EQ(scan.unlisted, unlisted) << name;
      for (const MG3PacketType &query : systemQueries()) {
        const std::vector<Found> expected = expectedMatches(plain, query);
        EXPECT_EQ(foundMatches(db, query), expected) << name << ", type " << query.getType() << " C " << query.getC();
        DBObjectProxy *single = nullptr;
        ASSERT_EQ(db.findProxy(query, single), QV_STATUS_SUCCESS);
        const bool one = expected.size() == 1 && expected[0].packets == 1;
        EXPECT_EQ(single != nullptr, one) << name << ", type " << query.getType() << " C " << query.getC();
        if (single && one) {
          EXPECT_EQ(static_cast<const MG3PacketType &>(single->getType()).getHeaderStart(), expected[0].start);
        }
      }
      // What a repeat costs: nothing the database keeps, however often.
      if (count == 2) twice = scan;
      if (count > 2) {
        EXPECT_EQ(scan.proxies, twice->proxies) << name;
        EXPECT_LT(scan.heap, twice->heap + 1024) << name;
      }

      // The container: its images, and its metadata items as they are copied.
      ScriptedStream cs(bytes);
      MG3FileSimpleContainer container(&cs, true);
      ASSERT_EQ(container.open(), QV_STATUS_SUCCESS) << name;
      EXPECT_EQ(std::vector<MG3ImageDesc>(container.getImageList()->begin(), container.getImageList()->end()),
                expectedImages(plain))
          << name;
      MG3ContainerMetadata &metadata = *container.getMetadataAccess();
      for (const auto &[kind, id, image] : std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
               {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {3, 0, 0}, {5, 0, 0}}) {
        const MG3MetadataDesc desc{int32_t(kind), int32_t(id), int32_t(image)};
        bool held = false;
        for (const Plain &p : plain) held = held || (p.type == 2 && p.a == kind && p.b == id && p.c == image);
        EXPECT_EQ(metadata.hasMetadata(desc), held) << name << ", item " << kind << "/" << image;
        std::unique_ptr<QVIOStreamInf> out(mg3NewMemoryStream());
        const QVStatusCode status = metadata.readMetadata(desc, *out);
        const std::optional<Bytes> item = expectedItem(plain, kind, id, image);
        EXPECT_EQ(status == QV_STATUS_SUCCESS, item.has_value()) << name << ", item " << kind << "/" << image;
        if (status == QV_STATUS_SUCCESS && item) {
          Bytes got(size_t(out->tell()));
          out->seek(0, QV_SEEK_FROM_START);
          if (!got.empty()) out->read(got.data(), uint32_t(got.size()));
          EXPECT_EQ(got, *item) << name << ", item " << kind << "/" << image;
        }
        out->close();
      }
    }
  }
}

// A run stays a run through a copy, and a comparison and a write go packet by packet: the copy of a file
// of runs writes every packet of it again, and equals a copy that holds the same packets one proxy each.
TEST(MG3PacketRuns, CopiesWritesAndComparisonsKeepEveryPacketOfARun) {
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  for (int i = 0; i < 4; ++i) f.packet(mg3test::metadataPacket(1, 0), {});
  f.packet(mg3test::metadataPacket(3, 0), mg3test::metadataPayload({5}));
  ScriptedStream s(f.bytes());
  MG3PacketDB db;
  ASSERT_EQ(db.read(s), QV_STATUS_SUCCESS);
  ASSERT_EQ(db.getProxies().count(), 3u);
  ASSERT_EQ(db.loadAll(), QV_STATUS_SUCCESS);

  MG3PacketDB copy;
  ASSERT_EQ(copy.copyFrom(db), QV_STATUS_SUCCESS);
  std::vector<uint64_t> runs;
  for (const DBObjectProxy *p : copy.getProxies()) runs.push_back(p->getRun());
  EXPECT_EQ(runs, (std::vector<uint64_t>{1, 4, 1}));
  ASSERT_EQ(copy.loadAll(), QV_STATUS_SUCCESS);
  EXPECT_TRUE(copy.equals(db));

  // The same packets, each a proxy of its own: equal packet by packet.
  MG3PacketDB single;
  for (const DBObjectProxy *p : db.getProxies()) {
    DBObject *object;
    ASSERT_EQ(const_cast<DBObjectProxy *>(p)->getObject(object), QV_STATUS_SUCCESS);
    for (uint64_t i = 0; i < p->getRun(); ++i) ASSERT_NE(single.addObject(*object), nullptr);
  }
  EXPECT_TRUE(single.equals(db));
  EXPECT_TRUE(db.equals(single));
  // One packet fewer is another file.
  MG3PacketDB shorter;
  for (const DBObjectProxy *p : single.getProxies()) {
    if (shorter.getProxies().count() == 5) break;
    DBObject *object;
    ASSERT_EQ(const_cast<DBObjectProxy *>(p)->getObject(object), QV_STATUS_SUCCESS);
    ASSERT_NE(shorter.addObject(*object), nullptr);
  }
  EXPECT_FALSE(shorter.equals(db));
  EXPECT_FALSE(db.equals(shorter));

  // Written, the copy holds as many Metadata packets as the file.
  ScriptedStream written({});
  ASSERT_EQ(copy.write(written), QV_STATUS_SUCCESS);
  size_t metadata = 0;
  for (const Plain &p : plainPackets(written.bytes())) metadata += p.type == 2;
  EXPECT_EQ(metadata, 5u);
}
