// Packets that hold nothing a query can tell apart: counted, or folded into the run of the first of their
// key. Over a table of packet spellings repeated once, twice and many times, alike or with identifiers
// that count up, among real packets, the database and the container answer every query the system makes
// as a plain list of every packet, made by a parser of the test's own, says they must; what the database
// holds of alike packets does not grow with the count, nor what the container's open takes of any.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "HeapCount.h"
#include "MG3TestWriter.h"
#include "ScriptedStream.h"
#include "mg3/container/MG3ContainerMetadata.h"
#include "mg3/container/MG3FileSimpleContainer.h"
#include "mg3/database/DBObjectProxyImpStream.h"
#include "mg3/database/MG3MemoryStream.h"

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
  // A Metadata payload too short for an item's length, an empty one too, holds no item.
  bool listed() const { return queried() && !(type == 2 && length < 4); }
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
    if (!p.listed() || !matches(t, p)) continue;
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

// The images that opening the file walks. An open lists images in the order their ids first appear (the
// first packet of an id, a Header or an MG2Image packet, decides its kind), estimates the generation-3
// ones and opens them all in that order, each walk stopping at its first failure. So the list the
// container keeps ends at the first generation-3 image whose first packet is shorter than a Header's 40
// bytes of head; and generation-2 images, which only the second walk opens, end at the first whose first
// packet its query (type 7, A = B = 0) finds and is shorter than a MrSID file's 8 bytes of magic and
// version, or at the first listed while its query found no packet yet, when it finds none in the file.
std::vector<MG3ImageDesc> reachedImages(const std::vector<Plain> &plain) {
  const uint32_t any = ~0u;
  const auto findsFor = [any](const Plain &p, uint32_t image) {
    return p.type == 7 && (p.a == 0 || p.a == any) && (p.b == 0 || p.b == any) && (p.c == image || p.c == any);
  };
  std::vector<MG3ImageDesc> out;
  std::set<uint32_t> listed;
  bool mg2Stopped = false, watched = false;
  for (size_t i = 0; i < plain.size(); ++i) {
    const Plain &p = plain[i];
    if ((p.type != 1 && p.type != 7) || !listed.insert(p.c).second) continue;
    if (p.type == 1) {
      out.push_back(MG3ImageDesc(int32_t(p.c), MG3ImageDesc::kMG3Image));
      if (p.length < 40) break;
      continue;
    }
    if (mg2Stopped) continue;
    out.push_back(MG3ImageDesc(int32_t(p.c), MG3ImageDesc::kMG2Image));
    if (findsFor(p, p.c)) {
      mg2Stopped = p.length < 8;
      continue;
    }
    if (watched) continue;
    bool before = false, after = false;
    for (size_t j = 0; j < plain.size(); ++j)
      if (findsFor(plain[j], p.c)) (j < i ? before : after) = true;
    if (before) continue;
    watched = true;
    mg2Stopped = !after;
  }
  return out;
}

bool reachesMG3Image(const std::vector<MG3ImageDesc> &images, uint32_t image) {
  for (const MG3ImageDesc &d : images)
    if (d.imageId == int32_t(image) && d.kind == MG3ImageDesc::kMG3Image) return true;
  return false;
}

// Whether the container lists the metadata item: a packet of exactly its triple holds an item, of a kind
// that the reads ask for (1 or 3, id 0), of an image that the open reaches.
bool listsItem(const std::vector<Plain> &plain, const std::vector<MG3ImageDesc> &images, uint32_t kind, uint32_t id,
               uint32_t image) {
  if ((kind != 1 && kind != 3) || id != 0 || !reachesMG3Image(images, image)) return false;
  for (const Plain &p : plain)
    if (p.listed() && p.type == 2 && p.a == kind && p.b == id && p.c == image) return true;
  return false;
}

// A metadata item as the container copies it: the only packet of its triple, holding the bytes after
// its length; none when the item is not listed or several packets hold it.
std::optional<Bytes> expectedItem(const std::vector<Plain> &plain, const std::vector<MG3ImageDesc> &images,
                                  uint32_t kind, uint32_t id, uint32_t image) {
  if (!listsItem(plain, images, kind, id, image)) return std::nullopt;
  std::vector<const Plain *> same;
  for (const Plain &p : plain)
    if (p.listed() && p.type == 2 && p.a == kind && p.b == id && p.c == image) same.push_back(&p);
  if (same.size() != 1) return std::nullopt;
  const Bytes &payload = same[0]->payload;
  return Bytes(payload.begin() + 4, payload.end());
}

// The single-match queries the reads make of an image the open reaches.
std::vector<MG3PacketType> readsOf(const MG3ImageDesc &image) {
  if (image.kind == MG3ImageDesc::kMG2Image)
    return {MG3PacketType(MG3PacketType::kMG2Image, 0, 0, image.imageId, 0, 0)};
  std::vector<MG3PacketType> out = {MG3PacketType::ofImage(MG3PacketType::kHeader, image.imageId),
                                    MG3PacketType::ofImage(MG3PacketType::kPlaneset, image.imageId)};
  for (int32_t kind : {1, 3}) out.push_back(MG3PacketType(MG3PacketType::kMetadata, kind, 0, image.imageId, 0, 0));
  return out;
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

// A piece of a file (a packet or several): its bytes once, or as often as the row's count says, where
// the 4-byte identifiers at the `counting` offsets count up by one from one repeat to the next.
struct Piece {
  Bytes bytes;
  bool repeated;
  std::vector<size_t> counting = {};
};

// Adds one to the big-endian 32-bit number at `at`.
void countUp(Bytes &bytes, size_t at) {
  uint32_t value = uint32_t(bytes.at(at)) << 24 | uint32_t(bytes.at(at + 1)) << 16 | uint32_t(bytes.at(at + 2)) << 8 |
                   bytes.at(at + 3);
  ++value;
  for (size_t k = 0; k < 4; ++k) bytes[at + k] = uint8_t(value >> (24 - 8 * k));
}

Bytes fileOf(const std::vector<Piece> &pieces, int count) {
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  for (const Piece &piece : pieces) {
    Bytes bytes = piece.bytes;
    for (int i = 0; i < (piece.repeated ? count : 1); ++i) {
      f.raw(bytes);
      for (const size_t at : piece.counting) countUp(bytes, at);
    }
  }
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
  // Packets whose identifiers count up (at the offsets given with them): a key of their own each. C from
  // 1 (images the file has no other packet of), A from 4 (kinds no read asks for) or 1, B from 1.
  const Bytes metadataOfImages = {2, 0x44, 1, 0, 0, 0, 1, 0}, byteOfImages = {2, 0x44, 1, 0, 0, 0, 1, 1, 0x41};
  const Bytes itemOfImages = {2, 0x44, 1, 0, 0, 0, 1, 5, 0, 0, 0, 1, 0x41};
  const Bytes byteOfKinds = {2, 0xC0, 0, 0, 0, 4, 1, 0x41}, byteOfIds = {2, 0x70, 1, 0, 0, 0, 1, 1, 0x41};
  const Bytes byteOfKindsAndImages = {2, 0xC4, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0x41};
  const Bytes blockOfVersions = {0x42, 0x40, 1, 0, 1, 1, 0x41};
  const Bytes headerOfImages = {1, 4, 0, 0, 0, 1, 0}, headerByteOfImages = {1, 4, 0, 0, 0, 1, 1, 0x41};
  const Bytes headerOfKinds = {1, 0xC0, 0, 0, 0, 1, 0};
  // Identifiers that differ only past a header's first eight bytes: a four-byte A of 0 before C.
  const Bytes headerOfImagesPastAWord = {1, 0xC4, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  // D differs from packet to packet, but takes no part in a key.
  const Bytes mg2OfDs = {7, 0x08, 0, 0, 0, 1, 0};
  const Bytes planesetOfImages = {4, 4, 0, 0, 0, 1, 0}, planesetByteOfImages = {4, 4, 0, 0, 0, 1, 1, 0x41};
  const Bytes planesetOfKinds = {4, 0xC0, 0, 0, 0, 1, 0};
  const Bytes mg2OfImages = {7, 4, 0, 0, 0, 1, 0}, mg2ByteOfImages = {7, 4, 0, 0, 0, 1, 1, 0x41};
  // Generation-2 images whose first packet their query (A = 0) does not find; and a packet it finds for
  // the first of them (image 16), which makes the file's other such images count.
  const Bytes mg2Unfound = {7, 0xC4, 0, 0, 0, 1, 0, 0, 0, 16, 0};
  const Bytes mg2Found16 = packet(narrow(mg3test::mg2ImagePacket(16)), Bytes(8, 0x41));
  // The Header of an id that the run of generation-2 images before it takes from the third on, and that
  // of an id that none takes.
  const Bytes headerOf3 = packet(narrow(headerPacket(3))), headerOfNew = packet(narrow(headerPacket(0x7FFFFFF0)));
  const struct {
    const char *name;
    std::vector<Piece> pieces;
    // Whether what the container's open takes stays within a bound, whatever the count. The planned
    // images of the two others are as many as the file names: their ids are remembered.
    bool bounded = true;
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
      {"empty Metadata of images counting up", {{metadataOfImages, true, {3}}}},
      {"Metadata of a byte of images counting up", {{byteOfImages, true, {3}}}},
      {"items of a byte of images counting up", {{itemOfImages, true, {3}}}},
      {"Metadata of a byte of image 0, kinds counting up", {{byteOfKinds, true, {2}}}},
      {"Metadata of a byte of image 0, ids counting up", {{byteOfIds, true, {3}}}},
      {"Metadata of a byte, kinds and images counting up", {{byteOfKindsAndImages, true, {2, 6}}}},
      {"image 0's block of a byte, versions counting up", {{blockOfVersions, true, {1}}}},
      {"empty Headers of images counting up", {{headerOfImages, true, {2}}}},
      {"Headers of a byte of images counting up", {{headerByteOfImages, true, {2}}}},
      {"empty Headers of image 0, A counting up", {{headerOfKinds, true, {2}}}},
      {"empty Headers of images counting up past the first word", {{headerOfImagesPastAWord, true, {6}}}},
      {"empty MG2Images of image 0, D counting up", {{mg2OfDs, true, {2}}}},
      {"empty Planesets of images counting up", {{planesetOfImages, true, {2}}}},
      {"Planesets of a byte of images counting up", {{planesetByteOfImages, true, {2}}}},
      {"empty Planesets of image 0, A counting up", {{planesetOfKinds, true, {2}}}},
      {"empty MG2Images of images counting up", {{mg2OfImages, true, {2}}}},
      {"MG2Images of a byte of images counting up", {{mg2ByteOfImages, true, {2}}}},
      {"MG2Images their query does not find", {{mg2Unfound, true, {2, 6}}}},
      {"empty Metadata of images counting up and empty Index in turn",
       {{concat({metadataOfImages, index}), true, {3}}}},
      {"empty Planesets of images counting up and empty Metadata in turn",
       {{concat({planesetOfImages, emptyMetadata}), true, {2}}}},
      {"MG2Images their query does not find, then one it finds",
       {{mg2Unfound, true, {2, 6}}, {mg2Found16, false}},
       false},
      {"empty MG2Images of images counting up, then a Header", {{mg2OfImages, true, {2}}, {headerOf3, false}}},
      {"empty MG2Images of images counting up, then a Header of a new image",
       {{mg2OfImages, true, {2}}, {headerOfNew, false}}},
  };
  // What the open may take beyond its take for two: the plan follows a few thousand generation-2 images
  // past one whose query may find no packet.
  const int64_t kOpenSlack = 128 * 1024;
  for (const auto &c : cases) {
    std::optional<Scan> twice;
    int64_t openTwice = 0;
    for (const int count : {1, 2, 500, 6000}) {
      const std::string name = std::string(c.name) + " x" + std::to_string(count);
      const Bytes bytes = fileOf(c.pieces, count);
      const std::vector<Plain> plain = plainPackets(bytes);
      bool alike = true;
      for (const Piece &piece : c.pieces) alike = alike && piece.counting.empty();

      ScriptedStream s(bytes);
      MG3PacketDB db;
      const Scan scan = scanOf(db, s);
      ASSERT_EQ(scan.status, QV_STATUS_SUCCESS) << name;
      uint64_t unlisted = 0;
      for (const Plain &p : plain) unlisted += !p.listed();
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
      // What a repeat of a key costs: nothing the database keeps, however often. (Past a few thousand
      // bytes a run of zeros is read in larger pieces.)
      if (count == 2) twice = scan;
      if (count == 500 && alike) {
        EXPECT_EQ(scan.proxies, twice->proxies) << name;
        EXPECT_LT(scan.heap, twice->heap + 1024) << name;
      }

      // The container: the images its open reaches, their packets as their reads ask for them, and its
      // metadata items as they are copied; and what it takes, whatever the packets' keys.
      ScriptedStream cs(bytes);
      MG3FileSimpleContainer container(&cs, true);
      const int64_t before = heapcount::startPeak();
      ASSERT_EQ(container.open(), QV_STATUS_SUCCESS) << name;
      const int64_t openPeak = heapcount::peakSince(before);
      if (count == 2) openTwice = openPeak;
      if (count > 2 && c.bounded) {
        EXPECT_LT(openPeak, openTwice + kOpenSlack) << name;
      }
      const std::vector<MG3ImageDesc> images = reachedImages(plain);
      EXPECT_EQ(std::vector<MG3ImageDesc>(container.getImageList()->begin(), container.getImageList()->end()), images)
          << name;
      MG3PacketDB *copied = nullptr;
      ASSERT_EQ(container.copyPacketDB(copied), QV_STATUS_SUCCESS);
      const std::unique_ptr<MG3PacketDB> kept(copied);
      for (const MG3ImageDesc &image : images) {
        for (const MG3PacketType &query : readsOf(image)) {
          const std::vector<Found> expected = expectedMatches(plain, query);
          const bool one = expected.size() == 1 && expected[0].packets == 1;
          DBObjectProxy *single = nullptr;
          ASSERT_EQ(kept->findProxy(query, single), QV_STATUS_SUCCESS);
          EXPECT_EQ(single != nullptr, one) << name << ", image " << image.imageId << ", type " << query.getType();
          if (single && one) {
            EXPECT_EQ(static_cast<const MG3PacketType &>(single->getType()).getHeaderStart(), expected[0].start);
          }
        }
      }
      MG3ContainerMetadata &metadata = *container.getMetadataAccess();
      for (const auto &[kind, id, image] : std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
               {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {3, 0, 0}, {5, 0, 0}}) {
        const MG3MetadataDesc desc{int32_t(kind), int32_t(id), int32_t(image)};
        EXPECT_EQ(metadata.hasMetadata(desc), listsItem(plain, images, kind, id, image))
            << name << ", item " << kind << "/" << image;
        std::unique_ptr<QVIOStreamInf> out(mg3NewMemoryStream());
        const QVStatusCode status = metadata.readMetadata(desc, *out);
        const std::optional<Bytes> item = expectedItem(plain, images, kind, id, image);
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

// Generation-2 images listed after one that is sure to fail (its packet is empty) cannot change what the
// open answers, and their ids are not remembered; a Header met after them has a doubtful id, which a
// second plan settles without remembering theirs: the open of 100,000 of them takes what it takes for
// two, wherever the Header lies and whichever id it has, and the images it lists are the same.
TEST(MG3PacketRuns, ImagesAfterOneSureToFailCostNothingForTheirCount) {
  const Bytes header0 = packet(narrow(mg3test::headerPacket(0)), mg3test::headerPayload({}));
  const Bytes planeset0 = packet(narrow(mg3test::planesetPacket(0)), mg3test::planesetPayload(5, 0, {}));
  const auto header = [](uint32_t image) {
    return packet(narrow(mg3test::headerPacket(image)), mg3test::headerPayload({}));
  };
  const auto emptyMG2s = [](int count) {
    Bytes out;
    for (int i = 1; i <= count; ++i) {
      const Bytes one = packet(narrow(mg3test::mg2ImagePacket(uint32_t(i))));
      out.insert(out.end(), one.begin(), one.end());
    }
    return out;
  };
  using Desc = MG3ImageDesc;
  const int32_t mg2 = Desc::kMG2Image, mg3 = Desc::kMG3Image;
  const struct {
    const char *name;
    std::function<Bytes(int)> packets;
    std::vector<Desc> images;  // for a count of 3 or more
  } cases[] = {
      {"before the Header",
       [&](int n) {
         return concat({emptyMG2s(n), header0, planeset0});
       },
       {Desc(1, mg2), Desc(0, mg3)}},
      {"after the Header, then a Header of one of them",
       [&](int n) {
         return concat({header0, planeset0, emptyMG2s(n), header(2)});
       },
       {Desc(0, mg3), Desc(1, mg2)}},
      {"after the Header, then a Header of a new image",
       [&](int n) {
         return concat({header0, planeset0, emptyMG2s(n), header(0x7FFFFFF0)});
       },
       {Desc(0, mg3), Desc(1, mg2), Desc(0x7FFFFFF0, mg3)}},
  };
  for (const auto &c : cases) {
    int64_t peakOfTwo = 0;
    for (const int count : {2, 100000}) {
      SCOPED_TRACE(testing::Message() << c.name << " x" << count);
      const Bytes bytes = concat({mg3test::fileHeader(), c.packets(count)});
      ScriptedStream s(bytes);
      MG3FileSimpleContainer container(&s, true);
      const int64_t before = heapcount::startPeak();
      ASSERT_EQ(container.open(), QV_STATUS_SUCCESS);
      const int64_t peak = heapcount::peakSince(before);
      if (count == 2) peakOfTwo = peak;
      EXPECT_LT(peak, peakOfTwo + 64 * 1024);
      if (count > 2) {
        EXPECT_EQ(std::vector<Desc>(container.getImageList()->begin(), container.getImageList()->end()), c.images);
      }
    }
  }
}

// A run stays a run through a copy, and a comparison and a write go packet by packet: the copy of a file
// of runs writes every packet of it again, and equals a copy that holds the same packets one proxy each.
TEST(MG3PacketRuns, CopiesWritesAndComparisonsKeepEveryPacketOfARun) {
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  for (int i = 0; i < 4; ++i) f.packet(mg3test::mg2ImagePacket(1), {});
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

  // Written, the copy holds as many MG2Image packets as the file.
  ScriptedStream written({});
  ASSERT_EQ(copy.write(written), QV_STATUS_SUCCESS);
  size_t images = 0;
  for (const Plain &p : plainPackets(written.bytes())) images += p.type == 7;
  EXPECT_EQ(images, 4u);
}
