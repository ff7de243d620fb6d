// Metadata editing: the tool's round trip through a rewritten file, the queue's refusals and its
// behaviour after a failure, item ranges, dynamic ranges, packet sinks and the length prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "AllocationCap.h"
#include "MG3TestWriter.h"
#include "QVIOStreamUtils.h"
#include "ScriptedStream.h"
#include "mg3/container/MG3ContainerMetadata.h"
#include "mg3/container/MG3FileSimpleContainer.h"
#include "mg3/container/MG3HeaderPacket.h"
#include "mg3/container/MG3MetadataPacket.h"
#include "mg3/editor/MG3LengthPrefix.h"
#include "mg3/editor/MG3MetadataEdits.h"
#include "mg3/editor/MG3MetadataTool.h"

using namespace Quovane;
using mg3test::Bytes;
using mg3test::FileBuilder;
using mg3test::ScriptedStream;

namespace {

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// A source stream that records every write made to it.
struct WatchedStream : ScriptedStream {
  using ScriptedStream::ScriptedStream;
  // Stays 0 as long as nothing edits the source in place; the tests compare it with 0 after
  // commits and again after an item is copied out.
  int writes = 0;
  // Counts the call before passing it on, so a write that stores nothing or fails still shows up
  // in writes.
  uint32_t write(const void *data, uint32_t count) override {
    ++writes;
    return ScriptedStream::write(data, count);
  }
};

// An output that holds no byte beyond its first limit bytes.
struct FullStream : ScriptedStream {
  // The limit counts from the start of the stream, not from the current position, so it is the
  // size the output can reach.
  explicit FullStream(int64_t limit) : ScriptedStream({}), limit_(limit) {}
  // Stores as much as fits and returns the short count, the way a full disk behaves. With limit 10
  // and the position at 8, a 4-byte write stores 2 and returns 2. The caller has to compare the
  // returned count with the one it asked for.
  uint32_t write(const void *data, uint32_t count) override {
    // Clamped at 0 because a position beyond the limit would give a negative room, which the cast
    // to uint32_t would turn into a huge count. The arithmetic is 64-bit so that a count up to
    // UINT32_MAX compares correctly with the room.
    const int64_t room = std::max<int64_t>(0, limit_ - tell());
    return ScriptedStream::write(data, static_cast<uint32_t>(std::min<int64_t>(room, count)));
  }

 private:
  int64_t limit_;
};

// Supplies fixed bytes as an item. With prefix true the bytes are the bare item and the editor
// puts the 4-byte length in front; with prefix false they are already the whole payload, length
// included.
struct BytesAdder : MG3MetadataAdderDelegate {
  // In prefix(prefix) the outer name is the member and the inner one is the parameter that hides
  // it.
  explicit BytesAdder(Bytes b, bool prefix = true) : bytes(std::move(b)), prefix(prefix) {}
  Bytes bytes;
  bool prefix;
  // Shows how often the editor asked for the bytes. The delegate is called during commits, after
  // addMetadata has returned, so it has to stay alive as long as the tool may commit.
  int calls = 0;
  // Any short write is reported as a failed one, because a partly stored item would no longer
  // match its length. The bytes member is left unchanged, so repeated calls give the same output.
  QVStatusCode write(const MG3MetadataDesc &, QVIOStreamInf &stream) override {
    ++calls;
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    return stream.write(bytes.data(), n) == n ? QV_STATUS_SUCCESS : QV_STATUS_MG3_WRITE_FAILED;
  }
  bool wantsLengthPrefix() override { return prefix; }
};

// Appends "!" to the item's present bytes.
struct ExclaimModifier : MG3MetadataModifierDelegate {
  // The destination is the first argument of copyAll, the reverse of this method's own parameter
  // order. The mark is written with a count of 1, which leaves out the literal's terminating zero:
  // "one" becomes the four bytes "one!".
  QVStatusCode modify(const MG3MetadataDesc &, QVIOStreamInf &source, QVIOStreamInf &destination) override {
    const QVStatusCode status = QVIOStreamUtils::copyAll(destination, source);
    if (status != QV_STATUS_SUCCESS) return status;
    return destination.write("!", 1) == 1 ? QV_STATUS_SUCCESS : QV_STATUS_MG3_WRITE_FAILED;
  }
};

// Rewinds first, because a stream that has just been written stands at its end. It leaves the
// stream at the end again, so a test that opens a container on it afterwards has to seek back to
// 0. A failed seek gives an empty result, which then differs from any file the test expects.
Bytes contentsOf(QVIOStreamInf &stream) {
  Bytes out;
  if (stream.seek(0, QV_SEEK_FROM_START) != QV_STATUS_SUCCESS) return out;
  uint8_t chunk[256];
  // A read may return fewer bytes than the chunk holds, so only the got bytes are appended and the
  // loop runs until a read returns 0. 300 bytes come as 256 and 44 if the stream fills each
  // request.
  for (uint32_t got; (got = stream.read(chunk, sizeof chunk)) > 0;) out.insert(out.end(), chunk, chunk + got);
  return out;
}

// Returns the item without its length prefix, so callers compare it with plain text. EXPECT is
// used because the fatal ASSERT macros need a function that returns void; after a failed read the
// function still returns whatever reached the stream.
Bytes itemOf(MG3Container &container, const MG3MetadataDesc &desc) {
  std::unique_ptr<QVIOStreamInf> out(QVIOStreamUtils::newMemoryStream());
  EXPECT_EQ(container.getMetadataAccess()->readMetadata(desc, *out), QV_STATUS_SUCCESS);
  return contentsOf(*out);
}

// A vector gives the tests an ordered comparison through operator==, so both the members and their
// order are checked.
std::vector<MG3MetadataDesc> listOf(const MG3List<MG3MetadataDesc> &list) {
  return std::vector<MG3MetadataDesc>(list.begin(), list.end());
}

// A container opened as an editor opens it: keeping every packet, not only those its images' reads ask
// about.
QVStatusCode openWhole(MG3Container &container) {
  // Has to precede open. On a container opened without this setting the tool's initialize returns
  // QV_STATUS_MG3_INVALID_STATE, as one of the tests below checks.
  container.setKeepsEveryPacket(true);
  return container.open();
}

// A source file opened as a container over a watched stream.
struct Source {
  // Opens the container while constructing. A constructor cannot return a status, so the result is
  // kept in status and each user asserts it before going on.
  explicit Source(const Bytes &bytes, bool keepOpen = true)
      : stream(bytes), container(&stream, keepOpen), status(openWhole(container)) {}
  // The order of these three members matters. Members are initialized in declaration order: the
  // container takes the stream's address, and status comes from opening the container. Destruction
  // runs the other way, so the container goes while its stream still exists.
  WatchedStream stream;
  MG3FileSimpleContainer container;
  QVStatusCode status;
};

// The same bytes go into the source files and the expected files, so the tests check that a
// rewrite carries them over unchanged.
const Bytes kPlanes = {0x1c, 0xc3, 0x00, 0xaa, 0xaa, 0xc3, 0x0a, 0xa0, 0xf0};

// Built anew on each call with the same values, so the record put in a source file and the one in
// an expected file are equal. The second geo value, 200, is what the round trip reads back as
// Y_ORIGIN.
Bytes record() {
  mg3test::PropertiesRecord r;
  r.geo = std::vector<double>{100, 200, 0, 0, 2, 2};
  r.background = mg3test::RecordPixel{5, {7}};
  return mg3test::propertiesRecord(r);
}

// Two images: the first with a classical block, a properties record and plane data, the second with a
// block and an item of kind 5, id 2.
FileBuilder sourceFile() {
  // The packet helper and the descriptor order their numbers differently: metadataPacket takes
  // kind, image, id, with id 0 by default, while MG3MetadataDesc holds kind, id, image. The last
  // packet here, metadataPacket(5, 1, 2), is therefore the item {5, 2, 1}. Swapping the two orders
  // silently addresses another item.
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  f.packet(mg3test::metadataPacket(1, 0), mg3test::metadataPayload(text("block0")));
  f.packet(mg3test::metadataPacket(3, 0), mg3test::metadataPayload(record()));
  f.packet(mg3test::planesetPacket(0), mg3test::planesetPayload(5, 0, kPlanes));
  f.packet(mg3test::headerPacket(1), mg3test::headerPayload({}));
  f.packet(mg3test::metadataPacket(1, 1), mg3test::metadataPayload(text("one")));
  f.packet(mg3test::metadataPacket(5, 1, 2), mg3test::metadataPayload(text("x")));
  return f;
}

// The two source states that could change what a rewrite produces: whether the Planeset packet was
// already fetched through the container, and whether the stream stays open between uses.
struct RoundTrip {
  bool planesetLoaded;
  bool keepOpen;
};

class MG3MetadataToolRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

}  // namespace

// Runs one chain of files: the source is edited and committed, the result is reopened and checked,
// then an item is copied from the source into it and that third file is read too. The source's
// bytes and write count are checked along the way.
TEST_P(MG3MetadataToolRoundTrip, WritesTheEditedFileAndLeavesTheSourceAlone) {
  const Bytes original = sourceFile().bytes();
  Source source(original, GetParam().keepOpen);
  ASSERT_EQ(source.status, QV_STATUS_SUCCESS);
  // Fetches the Planeset before the edit. The stream is opened and closed around the lookup, so it
  // returns to the state that the isOpen check after the commit expects.
  if (GetParam().planesetLoaded) {
    ASSERT_EQ(source.container.openStream(), QV_STATUS_SUCCESS);
    MG3Packet *planeset;
    ASSERT_EQ(source.container.findPacket(MG3PacketType(4, -1, -1, 0, 255, 255), planeset), QV_STATUS_SUCCESS);
    // The status alone does not show that a packet was found, so the pointer is checked as well.
    ASSERT_NE(planeset, nullptr);
    ASSERT_EQ(source.container.closeStream(), QV_STATUS_SUCCESS);
  }

  MG3MetadataTool tool(&source.container);
  ASSERT_EQ(tool.initialize(), QV_STATUS_SUCCESS);
  // Both delegates are locals of the test and are called by the commit further down, not by the
  // calls that queue them.
  BytesAdder adder(text("new"));
  ExclaimModifier modifier;
  // The queue order decides the output order: the addition comes before the modification, so "new"
  // precedes "one!" although it belongs to image 0 and follows image 1's header. A modified item
  // leaves its old place and is written at the end like a new one.
  ASSERT_EQ(tool.addMetadata({7, 0, 0}, adder), QV_STATUS_SUCCESS);
  ASSERT_EQ(tool.modifyMetadata({1, 0, 1}, modifier), QV_STATUS_SUCCESS);
  ASSERT_EQ(tool.removeMetadata({5, 2, 1}), QV_STATUS_SUCCESS);
  ASSERT_EQ(tool.removeMetadata({3, 0, 0}), QV_STATUS_SUCCESS);
  // The tool answers from its edited view as soon as an action is queued, before anything has been
  // written.
  EXPECT_TRUE(tool.hasMetadata({7, 0, 0}));
  EXPECT_FALSE(tool.hasMetadata({3, 0, 0}));

  std::unique_ptr<QVIOStreamInf> edited(QVIOStreamUtils::newMemoryStream());
  ASSERT_EQ(tool.commit(*edited), QV_STATUS_SUCCESS);
  // Survivors in file order, then the new items in the order their actions were queued.
  FileBuilder expected;
  // Seven packets go in and six come out. Two are removed, one is added, and the modified block
  // moves from behind the second header to the end.
  expected.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  expected.packet(mg3test::metadataPacket(1, 0), mg3test::metadataPayload(text("block0")));
  expected.packet(mg3test::planesetPacket(0), mg3test::planesetPayload(5, 0, kPlanes));
  expected.packet(mg3test::headerPacket(1), mg3test::headerPayload({}));
  expected.packet(mg3test::metadataPacket(7, 0), mg3test::metadataPayload(text("new")));
  expected.packet(mg3test::metadataPacket(1, 1), mg3test::metadataPayload(text("one!")));
  EXPECT_EQ(contentsOf(*edited), expected.bytes());
  EXPECT_EQ(source.stream.writes, 0);
  EXPECT_EQ(source.stream.bytes(), original);
  EXPECT_EQ(source.stream.isOpen(), GetParam().keepOpen);
  // The removed item can still be read from the source, so the edits act on the tool's own copy of
  // the packet list.
  EXPECT_EQ(itemOf(source.container, {5, 2, 1}), text("x"));

  // contentsOf left the stream at its end, and the container reads from the current start of the
  // file.
  ASSERT_EQ(edited->seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  MG3FileSimpleContainer reopened(edited.get(), true);
  ASSERT_EQ(openWhole(reopened), QV_STATUS_SUCCESS);
  EXPECT_EQ(itemOf(reopened, {7, 0, 0}), text("new"));
  EXPECT_EQ(itemOf(reopened, {1, 0, 1}), text("one!"));
  EXPECT_EQ(itemOf(reopened, {1, 0, 0}), text("block0"));
  // Absence is checked in the reopened file too, which covers what was written and not just the
  // tool's own list.
  EXPECT_FALSE(reopened.getMetadataAccess()->hasMetadata({5, 2, 1}));
  EXPECT_FALSE(reopened.getMetadataAccess()->hasMetadata({3, 0, 0}));

  // Copying the properties record from the source into the rewritten file puts it at the end.
  MG3PacketDB *copy;
  ASSERT_EQ(reopened.copyPacketDB(copy), QV_STATUS_SUCCESS);
  // copyPacketDB hands its caller a new database to own, so the raw pointer goes into a unique_ptr
  // at once.
  std::unique_ptr<MG3PacketDB> db(copy);
  MG3MetadataSupport sourceItems(&source.container);
  ASSERT_EQ(sourceItems.initialize(), QV_STATUS_SUCCESS);
  // initCurrent is not called on these edits, so the source's items do not count as current. With
  // them current, copying {3, 0, 0} would be refused as a duplicate.
  MG3MetadataEdits fromSource(sourceItems);
  ASSERT_EQ(fromSource.copyMetadata({3, 0, 0}), QV_STATUS_SUCCESS);
  // The items come from the source container while the database belongs to the reopened one. This
  // is how an item moves between files.
  ASSERT_EQ(fromSource.applyToDB(db.get()), QV_STATUS_SUCCESS);
  std::unique_ptr<QVIOStreamInf> copied(QVIOStreamUtils::newMemoryStream());
  ASSERT_EQ(db->write(*copied), QV_STATUS_SUCCESS);
  // The builder still holds the six packets of the first rewrite, so adding the record gives the
  // exact third file.
  expected.packet(mg3test::metadataPacket(3, 0), mg3test::metadataPayload(record()));
  EXPECT_EQ(contentsOf(*copied), expected.bytes());

  ASSERT_EQ(copied->seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  MG3FileSimpleContainer third(copied.get(), true);
  ASSERT_EQ(openWhole(third), QV_STATUS_SUCCESS);
  MG3ImageProperties properties;
  bool found = false;
  // The values are read back through a third container, which shows that the copied record can be
  // parsed and not merely that its bytes match.
  ASSERT_EQ(third.getMetadataAccess()->readProperties(0, found, properties, 1), QV_STATUS_SUCCESS);
  EXPECT_TRUE(found);
  EXPECT_EQ(properties.getGeo(MG3ImageProperties::Y_ORIGIN), 200);
  EXPECT_EQ(source.stream.writes, 0);
}

// Three of the four combinations run; an unread Planeset with a stream that is closed between uses
// is not among them.
INSTANTIATE_TEST_SUITE_P(PlanesetAndStream, MG3MetadataToolRoundTrip,
                         ::testing::Values(RoundTrip{false, true}, RoundTrip{true, true}, RoundTrip{true, false}),
                         [](const ::testing::TestParamInfo<RoundTrip> &info) {
                           // The suffixes must be unique and made of plain letters and digits, so
                           // the two halves are joined without a separator, as in
                           // PlanesetLoadedStreamClosed.
                           return std::string(info.param.planesetLoaded ? "PlanesetLoaded" : "PlanesetUnread") +
                                  (info.param.keepOpen ? "StreamKeptOpen" : "StreamClosed");
                         });

namespace {

// A packet of the given type with the given payload, A one byte, B two, C and D present.
Bytes packetWithBytes(int type, const Bytes &payload, int lengthWidth = 8) {
  // Built from an empty Bytes, the builder has no file header, so bytes() returns the packet alone
  // and the packets can be joined in any order later.
  FileBuilder f{Bytes()};
  f.packet(mg3test::packetOfType(type, lengthWidth, true), payload);
  return f.bytes();
}

// Serves packets whose header comes from one of the named helpers; packetWithBytes makes its
// header from a bare type number.
Bytes packetBytes(const mg3test::PacketHeader &header, const Bytes &payload) {
  FileBuilder f{Bytes()};
  f.packet(header, payload);
  return f.bytes();
}

// The packets the system reads and those it does not, each with bytes, as a file holds them: the
// Header, an Index, a Contents, a classless type 9 and a type 0, a kind-4 item, an empty Metadata
// packet, a classical block and the Planeset.
std::vector<Bytes> everyKindOfPacket() {
  // The rewrite test picks packets by index, so the order is fixed: 0 Header, 1 Index, 2 Contents,
  // 3 type 9, 4 type 0, 5 the kind-4 item, 6 the empty Metadata packet, 7 the block, 8 the
  // Planeset. A packet inserted in the middle changes what the cases there contain.
  return {packetBytes(mg3test::headerPacket(0), mg3test::headerPayload({})),
          packetWithBytes(3, text("index")),
          packetWithBytes(6, text("contents")),
          packetWithBytes(9, text("nine")),
          packetWithBytes(0, text("zero")),
          packetBytes(mg3test::metadataPacket(4, 0), mg3test::metadataPayload(text("four"))),
          packetBytes(mg3test::metadataPacket(2, 0), {}),
          packetBytes(mg3test::metadataPacket(1, 0), mg3test::metadataPayload(text("block"))),
          packetBytes(mg3test::planesetPacket(0), mg3test::planesetPayload(5, 0, kPlanes))};
}

}  // namespace

// A rewrite keeps every packet of the file in its place, byte for byte: the packets the system reads,
// those it only counts (of no class, empty, in headers of any width, repeated, zero bytes between
// packets), and empty packets of one key on either side of others. The edited rewrite drops the removed
// item where it was and adds the new one at the end, and the rest is as it was.
TEST(MG3MetadataTool, ARewriteKeepsEveryPacketInItsPlace) {
  const std::vector<Bytes> every = everyKindOfPacket();
  // A Header packet for image 3 with no payload at all. Its repeats share one key, so their places
  // cannot be recovered from the key alone.
  const Bytes emptyHeader = packetBytes(mg3test::headerPacket(3), {});
  // The same type 9 as every[3], but with a 1-byte length and a 4-byte A. A rewrite that rebuilt
  // headers at standard widths would change these bytes.
  mg3test::PacketHeader narrow = mg3test::packetOfType(9, 1, true);
  narrow.widthA = 4;
  const Bytes narrowNine = packetBytes(narrow, text("n"));
  // The item that the edited pass removes. Each case has to hold it exactly once: the removal
  // needs a single packet, and the search below takes the first match.
  const Bytes item = every[5];
  const struct {
    const char *name;
    std::vector<Bytes> packets;
  } cases[] = {
      {"every kind of packet", every},
      {"empty, real, empty of one key",
       {every[0], emptyHeader, item, emptyHeader, emptyHeader, every[7], emptyHeader, every[8]}},
      {"counted packets repeated and apart",
       {every[0], every[3], every[3], every[3], item, every[3], every[6], every[6], every[4], every[8], every[3]}},
      {"zero bytes between packets",
       {every[0], Bytes(9, 0), every[1], Bytes(3, 0), item, Bytes(6, 0), every[3], every[8]}},
      {"headers of other widths",
       {every[0], narrowNine, packetWithBytes(3, text("i"), 1), item, packetWithBytes(6, text("c"), 2), narrowNine,
        every[8]}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The file is put together by hand from the file header and the listed parts, so runs of zero
    // bytes can stand between packets as if they were packets themselves.
    Bytes file = mg3test::fileHeader();
    for (const Bytes &packet : c.packets) file.insert(file.end(), packet.begin(), packet.end());
    // The unedited pass must give back the input unchanged; the edited pass must differ from it by
    // one removal and one addition.
    for (bool edited : {false, true}) {
      SCOPED_TRACE(edited ? "edited" : "not edited");
      Source source(file);
      ASSERT_EQ(source.status, QV_STATUS_SUCCESS);
      MG3MetadataTool tool(&source.container);
      ASSERT_EQ(tool.initialize(), QV_STATUS_SUCCESS);
      BytesAdder adder(text("new"));
      // The expected file starts as a copy of the input and gets the same edit on plain bytes,
      // independently of the packet code.
      Bytes expected = file;
      if (edited) {
        ASSERT_EQ(tool.removeMetadata({4, 0, 0}), QV_STATUS_SUCCESS);
        ASSERT_EQ(tool.addMetadata({7, 0, 0}, adder), QV_STATUS_SUCCESS);
        const auto at = std::search(expected.begin(), expected.end(), item.begin(), item.end());
        ASSERT_NE(at, expected.end());
        // The cast to long keeps the iterator offset signed. Neighbouring zero bytes stay: in the
        // case with gaps, the 3 before the item and the 6 after it become a run of 9.
        expected.erase(at, at + long(item.size()));
        const Bytes added = packetBytes(mg3test::metadataPacket(7, 0), mg3test::metadataPayload(text("new")));
        expected.insert(expected.end(), added.begin(), added.end());
      }
      ScriptedStream out({});
      ASSERT_EQ(tool.commit(out), QV_STATUS_SUCCESS);
      const Bytes written = out.bytes();
      // Guards the two begin() + 8 expressions below, which step over the file header and would be
      // invalid on a shorter output.
      ASSERT_GE(written.size(), 8u);
      // Compared packet by packet first, so a mismatch is reported at the packet where it occurs;
      // the comparison after it also covers the file header.
      EXPECT_EQ(mg3test::splitPackets(Bytes(written.begin() + 8, written.end())),
                mg3test::splitPackets(Bytes(expected.begin() + 8, expected.end())));
      EXPECT_EQ(written, expected);
    }
  }
}

namespace {

// An image whose item (1, 1, 0) is held by two packets: no single packet can be edited.
FileBuilder repeatedItemFile() {
  // In descriptor order the repeated item is kind 1, id 1, image 0. The item {1, 0, 0} beside it
  // is held once and stays readable, which gives the tests a usable item in the same file.
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  f.packet(mg3test::metadataPacket(1, 0), mg3test::metadataPayload(text("abc")));
  f.packet(mg3test::metadataPacket(1, 0, 1), mg3test::metadataPayload(text("a")));
  f.packet(mg3test::metadataPacket(1, 0, 1), mg3test::metadataPayload(text("b")));
  return f;
}

}  // namespace

// A container opened for reading holds only what its images' reads ask about; a rewrite of it would lose
// the item of image 1, which the file lists no image for.
TEST(MG3MetadataTool, RefusesAContainerThatKeepsOnlyWhatReadsAskAbout) {
  const FileBuilder f = repeatedItemFile();
  WatchedStream stream(f.bytes());
  MG3FileSimpleContainer reading(&stream, true);
  // Opened directly and not through openWhole, so the setting that keeps every packet is off.
  ASSERT_EQ(reading.open(), QV_STATUS_SUCCESS);
  EXPECT_FALSE(reading.getMetadataAccess()->hasMetadata({1, 1, 0}));
  MG3MetadataTool tool(&reading);
  EXPECT_EQ(tool.initialize(), QV_STATUS_MG3_INVALID_STATE);
  ScriptedStream out({});
  // A commit after the refused initialize is refused with the same status and leaves the output
  // empty, so a caller that ignores the first status still gets no incomplete file.
  EXPECT_EQ(tool.commit(out), QV_STATUS_MG3_INVALID_STATE);
  EXPECT_TRUE(out.bytes().empty());
}

// Four commits run on one tool: one refused by a queued action, one that succeeds, one cut off by
// a full output, and one more that succeeds. No edit is queued again between them.
TEST(MG3MetadataTool, AFailedCommitKeepsTheLaterEditsAndEverythingUsable) {
  const FileBuilder f = repeatedItemFile();
  Source source(f.bytes());
  ASSERT_EQ(source.status, QV_STATUS_SUCCESS);
  MG3MetadataTool tool(&source.container);
  ASSERT_EQ(tool.initialize(), QV_STATUS_SUCCESS);
  BytesAdder first(text("A")), last(text("B"));
  // The action that will fail stands between two good ones, which shows what happens both to the
  // edits ahead of it and to those behind it.
  ASSERT_EQ(tool.addMetadata({8, 0, 0}, first), QV_STATUS_SUCCESS);
  // Queuing succeeds because the item is current. That two packets hold it matters only when the
  // action is applied, so the refusal comes from the commit.
  ASSERT_EQ(tool.removeMetadata({1, 1, 0}), QV_STATUS_SUCCESS);
  ASSERT_EQ(tool.addMetadata({9, 0, 0}, last), QV_STATUS_SUCCESS);

  // The removal cannot tell the two packets apart: nothing is written.
  ScriptedStream refused({});
  EXPECT_EQ(tool.commit(refused), QV_STATUS_MG3_BAD_REQUEST);
  EXPECT_TRUE(refused.bytes().empty());

  // The refused removal has left the queue, so both packets of {1, 1, 0} are still there, and both
  // additions are written in their queued order.
  FileBuilder expected = f;
  expected.packet(mg3test::metadataPacket(8, 0), mg3test::metadataPayload(text("A")));
  expected.packet(mg3test::metadataPacket(9, 0), mg3test::metadataPayload(text("B")));
  ScriptedStream written({});
  ASSERT_EQ(tool.commit(written), QV_STATUS_SUCCESS);
  EXPECT_EQ(written.bytes(), expected.bytes());

  // A write that fails part-way, in the first added item's length, says so; the next commit writes the
  // whole file again.
  const size_t cut = f.bytes().size() + 11 + 2;
  // The cut lies 13 bytes past the old file: 11 bytes of the new packet's header and 2 of the 4
  // bytes of its length.
  FullStream full(static_cast<int64_t>(cut));
  EXPECT_EQ(tool.commit(full), QV_STATUS_MG3_WRITE_FAILED);
  // Asserted before the next line builds a range inside these bytes, which needs the output to be
  // at least as long as the source file.
  ASSERT_EQ(full.bytes().size(), cut);
  EXPECT_EQ(Bytes(full.bytes().begin(), full.bytes().begin() + f.bytes().size()), f.bytes());
  ScriptedStream again({});
  ASSERT_EQ(tool.commit(again), QV_STATUS_SUCCESS);
  EXPECT_EQ(again.bytes(), expected.bytes());
  // The adder was asked three times over four commits, so its bytes are not kept from one
  // successful write to the next. An adder has to give the same bytes on each call for a repeated
  // commit to give the same file.
  EXPECT_EQ(first.calls, 3);

  EXPECT_EQ(source.stream.writes, 0);
  EXPECT_EQ(source.stream.bytes(), f.bytes());
  EXPECT_EQ(itemOf(source.container, {1, 0, 0}), text("abc"));
}

// Every case must end in QV_STATUS_MG3_BAD_REQUEST with the database unchanged. Some are refused
// when queued; those that need a single packet are refused when the queue is applied.
TEST(MG3MetadataEdits, RefusesWhatTheItemListsDoNotAllow) {
  BytesAdder adder(text("n"));
  ExclaimModifier modifier;
  struct Case {
    const char *what;
    // Returns the status of the call under test. Calls made beforehand to set up the state have
    // their status dropped, so a case with a broken setup shows up only through that last status.
    std::function<QVStatusCode(MG3MetadataSupport &, MG3MetadataEdits &, MG3PacketDB &)> edit;
  };
  const Case cases[] = {
      {"adding a current item",
       [&](MG3MetadataSupport &, MG3MetadataEdits &s, MG3PacketDB &) {
         return s.addMetadata({1, 0, 0}, adder);
       }},
      {"copying a current item",
       [](MG3MetadataSupport &, MG3MetadataEdits &s, MG3PacketDB &) {
         return s.copyMetadata({1, 0, 0});
       }},
      {"copying an item the file lacks",
       [](MG3MetadataSupport &, MG3MetadataEdits &s, MG3PacketDB &) {
         return s.copyMetadata({9, 0, 0});
       }},
      {"copying an image whose items are current",
       [](MG3MetadataSupport &, MG3MetadataEdits &s, MG3PacketDB &) { return s.copyImage(0); }},
      {"modifying a removed item",
       [&](MG3MetadataSupport &, MG3MetadataEdits &s, MG3PacketDB &) {
         s.removeMetadata({1, 0, 0});
         return s.modifyMetadata({1, 0, 0}, modifier);
       }},
      {"modifying an added item",
       [&](MG3MetadataSupport &, MG3MetadataEdits &s, MG3PacketDB &) {
         // An added item is current, yet the file holds no bytes of it that could be handed to a
         // modifier as its source.
         s.addMetadata({9, 0, 0}, adder);
         return s.modifyMetadata({9, 0, 0}, modifier);
       }},
      {"removing an item that is not current",
       [](MG3MetadataSupport &, MG3MetadataEdits &s, MG3PacketDB &) {
         return s.removeMetadata({9, 0, 0});
       }},
      {"reading an item the file lacks",
       [](MG3MetadataSupport &items, MG3MetadataEdits &, MG3PacketDB &) {
         ScriptedStream out({});
         return items.readMetadata({9, 0, 0}, out);
       }},
      {"reading an item of two packets",
       [](MG3MetadataSupport &items, MG3MetadataEdits &, MG3PacketDB &) {
         ScriptedStream out({});
         return items.readMetadata({1, 1, 0}, out);
       }},
      {"applying to no database",
       [](MG3MetadataSupport &, MG3MetadataEdits &s, MG3PacketDB &) { return s.applyToDB(nullptr); }},
      {"applying to no sink",
       [](MG3MetadataSupport &, MG3MetadataEdits &s, MG3PacketDB &) { return s.applyToSink(nullptr); }},
      {"removing an item of two packets",
       [](MG3MetadataSupport &, MG3MetadataEdits &s, MG3PacketDB &db) {
         // Queuing this removal is accepted; applyToDB is the call that finds two packets and
         // refuses.
         s.removeMetadata({1, 1, 0});
         return s.applyToDB(&db);
       }},
      {"modifying an item of two packets",
       [&](MG3MetadataSupport &, MG3MetadataEdits &s, MG3PacketDB &db) {
         s.modifyMetadata({1, 1, 0}, modifier);
         return s.applyToDB(&db);
       }},
  };
  // One opened source serves all the cases, because each case gets its own item list, edits and
  // database copy.
  Source source(repeatedItemFile().bytes());
  ASSERT_EQ(source.status, QV_STATUS_SUCCESS);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MG3MetadataSupport items(&source.container);
    ASSERT_EQ(items.initialize(), QV_STATUS_SUCCESS);
    MG3MetadataEdits support(items);
    // Marks the file's items as current. Without this call the refusals for current items would
    // not arise, as the copy at the end of the round trip shows.
    ASSERT_EQ(support.initCurrent(true), QV_STATUS_SUCCESS);
    MG3PacketDB *copy;
    ASSERT_EQ(source.container.copyPacketDB(copy), QV_STATUS_SUCCESS);
    std::unique_ptr<MG3PacketDB> db(copy);
    EXPECT_EQ(c.edit(items, support, *db), QV_STATUS_MG3_BAD_REQUEST);
    // Header, block and the two packets of the repeated item: a refused action has neither removed
    // nor added one.
    EXPECT_EQ(db->getProxies().count(), 4u);
  }
}

TEST(MG3MetadataTool, ItemRangesOnlyForSingleSizedItemsOfTheFile) {
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  f.packet(mg3test::metadataPacket(1, 0), mg3test::metadataPayload(text("abc")));
  // Taken before further packets are added, since the builder reports the offset of the last
  // payload only.
  const int64_t blockPayload = static_cast<int64_t>(f.lastPayloadOffset());
  f.packet(mg3test::metadataPacket(2, 0), mg3test::metadataPayload(text("a")));
  f.packet(mg3test::metadataPacket(2, 0), mg3test::metadataPayload(text("b")));
  f.packet(mg3test::metadataPacket(3, 0), mg3test::metadataPayload(record()));
  // A payload that runs to the end of the file can only belong to the last packet, so this one has
  // to be added last.
  f.packet(mg3test::metadataPacket(4, 0), mg3test::metadataPayload(text("zz")), mg3test::kLengthToEnd);
  Source source(f.bytes());
  ASSERT_EQ(source.status, QV_STATUS_SUCCESS);

  MG3MetadataTool unready(&source.container);
  // Starting values that no range in a file can have, so the checks after the successful call
  // cannot pass on leftovers.
  int64_t position = -7, length = -7;
  // A tool that was not initialized has no item list, and the query reports failure.
  EXPECT_EQ(unready.getItemRange({1, 0, 0}, position, length), QV_STATUS_FAILURE);

  MG3MetadataTool tool(&source.container);
  ASSERT_EQ(tool.initialize(), QV_STATUS_SUCCESS);
  BytesAdder adder(text("n"));
  ASSERT_EQ(tool.addMetadata({7, 0, 0}, adder), QV_STATUS_SUCCESS);
  ASSERT_EQ(tool.removeMetadata({3, 0, 0}), QV_STATUS_SUCCESS);
  ASSERT_EQ(tool.getItemRange({1, 0, 0}, position, length), QV_STATUS_SUCCESS);
  EXPECT_EQ(position, blockPayload);
  // The range covers the whole payload: the 4-byte length and the 3 bytes of "abc".
  EXPECT_EQ(length, 4 + 3);
  const struct {
    const char *what;
    MG3MetadataDesc desc;
  } refused[] = {
      {"two packets", {2, 0, 0}}, {"a payload to the end of the file", {4, 0, 0}},
      {"removed", {3, 0, 0}},     {"added, not in the file", {7, 0, 0}},
      {"unknown", {9, 9, 9}},
  };
  // The removed item's bytes are still in the source file, and the added item exists in the tool's
  // view, yet neither has a range: an item must be both current and present in the file.
  for (const auto &c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tool.getItemRange(c.desc, position, length), QV_STATUS_FAILURE);
  }
}

// The default range follows from the precision. Even sizes such as 8 and 16 are unsigned, 0 to 2^8
// - 1 = 255; 7, 15 and 31 are signed with the sign bit left out, so 7 gives -2^7 to 2^7 - 1, or
// -128 to 127.
TEST(MG3MetadataTool, DynamicRangesOfTheHeaderCopy) {
  const struct {
    uint8_t precision;
    QVStatusCode status;
    int32_t minimum, maximum;
  } cases[] = {
      {8, QV_STATUS_SUCCESS, 0, 255},
      {7, QV_STATUS_SUCCESS, -128, 127},
      {16, QV_STATUS_SUCCESS, 0, 65535},
      {15, QV_STATUS_SUCCESS, -32768, 32767},
      {31, QV_STATUS_SUCCESS, INT32_MIN, INT32_MAX},
      // Ranges that the signed 32-bit fields cannot hold are refused, not clamped.
      {32, QV_STATUS_MG3_NOT_IMPLEMENTED, 1, 2},
      {63, QV_STATUS_MG3_NOT_IMPLEMENTED, 1, 2},
      {64, QV_STATUS_MG3_NOT_IMPLEMENTED, 1, 2},
      {12, QV_STATUS_MG3_NOT_IMPLEMENTED, 1, 2},  // no sample type has this precision
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.precision));
    mg3test::ImageHeader header;
    header.precision = c.precision;
    // The range 1 to 2 matches none of the defaults, so it shows whether a refused call left the
    // old values in place.
    header.minimum = 1;
    header.maximum = 2;
    FileBuilder f;
    f.packet(mg3test::headerPacket(0), mg3test::headerPayload(header));
    Source source(f.bytes());
    ASSERT_EQ(source.status, QV_STATUS_SUCCESS);
    MG3MetadataTool tool(&source.container);
    ASSERT_EQ(tool.initialize(), QV_STATUS_SUCCESS);
    EXPECT_EQ(tool.setDefaultDynamicRange(0), c.status);
    ScriptedStream out({});
    // The commit succeeds after a refused range too, because the refused call changed nothing; the
    // file then comes out with 1 and 2.
    ASSERT_EQ(tool.commit(out), QV_STATUS_SUCCESS);
    header.minimum = c.minimum;
    header.maximum = c.maximum;
    FileBuilder expected;
    expected.packet(mg3test::headerPacket(0), mg3test::headerPayload(header));
    EXPECT_EQ(out.bytes(), expected.bytes());
    EXPECT_EQ(source.stream.bytes(), f.bytes());
  }

  // Image 0 has one header, image 1 has two and image 2 has none, so one file covers the usable
  // case and both refusals.
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  f.packet(mg3test::headerPacket(1), mg3test::headerPayload({}));
  f.packet(mg3test::headerPacket(1), mg3test::headerPayload({}));
  Source source(f.bytes());
  ASSERT_EQ(source.status, QV_STATUS_SUCCESS);
  MG3MetadataTool tool(&source.container);
  // Before initialize there is no copy of the headers to change, so this must not reach the
  // container's own header.
  EXPECT_EQ(tool.setDynamicRange(0, -5, 1000), QV_STATUS_MG3_INVALID_STATE);
  ASSERT_EQ(tool.initialize(), QV_STATUS_SUCCESS);
  EXPECT_EQ(tool.setDynamicRange(0, -5, 1000), QV_STATUS_SUCCESS);
  // With two headers for image 1 there is no single one to change; image 2, in the next call, has
  // none. Both give the same status.
  EXPECT_EQ(tool.setDynamicRange(1, 0, 9), QV_STATUS_MG3_INVALID_STATE);
  EXPECT_EQ(tool.setDefaultDynamicRange(2), QV_STATUS_MG3_INVALID_STATE);
  ScriptedStream out({});
  ASSERT_EQ(tool.commit(out), QV_STATUS_SUCCESS);
  mg3test::ImageHeader changed;
  changed.minimum = -5;
  changed.maximum = 1000;
  FileBuilder expected;
  expected.packet(mg3test::headerPacket(0), mg3test::headerPayload(changed));
  expected.packet(mg3test::headerPacket(1), mg3test::headerPayload({}));
  expected.packet(mg3test::headerPacket(1), mg3test::headerPayload({}));
  EXPECT_EQ(out.bytes(), expected.bytes());
  // The container's own header is untouched.
  MG3Packet *own;
  ASSERT_EQ(source.container.findPacket(MG3PacketType(1, -1, -1, 0, 255, 255), own), QV_STATUS_SUCCESS);
  // The default minimum of 0 is still there after -5 was written out. The cast is unchecked and
  // relies on the lookup having asked for type 1, the Header.
  EXPECT_EQ(static_cast<MG3HeaderPacket *>(own)->getImageInfo()->getMinimum(), 0);
}

namespace {

// Copies what it is given during the call, so the recorded results do not depend on how long a
// packet lives afterwards.
struct CollectingSink : MG3PacketSink {
  struct Got {
    int32_t kind, id, image;
    Bytes bytes;
    // The length passed beside the packet, kept apart from the packet's own so that the test can
    // check the two agree.
    uint32_t length;
  };
  std::vector<Got> got;
  QVStatusCode addPacket(MG3Packet &packet, uint32_t length) override {
    // An unchecked cast: this sink may receive Metadata packets only, which is what the actions in
    // the test below make.
    const MG3MetadataPacket &item = static_cast<MG3MetadataPacket &>(packet);
    const MG3PacketType &t = packet.getPacketType();
    got.push_back({t.getA(), t.getB(), t.getC(), Bytes(item.getData(), item.getData() + item.getLength()), length});
    return QV_STATUS_SUCCESS;
  }
};

}  // namespace

TEST(MG3MetadataEdits, HandsASinkOnePacketPerItemMade) {
  FileBuilder f = sourceFile();
  f.packet(mg3test::metadataPacket(4, 0), mg3test::metadataPayload({}));
  Source source(f.bytes());
  ASSERT_EQ(source.status, QV_STATUS_SUCCESS);
  MG3MetadataSupport items(&source.container);
  ASSERT_EQ(items.initialize(), QV_STATUS_SUCCESS);
  MG3MetadataEdits support(items);
  ASSERT_EQ(support.initCurrent(true), QV_STATUS_SUCCESS);
  BytesAdder adder(text("new"));
  ExclaimModifier modifier;
  ASSERT_EQ(support.addMetadata({7, 0, 0}, adder), QV_STATUS_SUCCESS);
  ASSERT_EQ(support.modifyMetadata({1, 0, 1}, modifier), QV_STATUS_SUCCESS);
  ASSERT_EQ(support.removeMetadata({5, 2, 1}), QV_STATUS_SUCCESS);
  // The removal makes {4, 0, 0} not current, which is what lets the next line queue a copy of it.
  ASSERT_EQ(support.removeMetadata({4, 0, 0}), QV_STATUS_SUCCESS);
  ASSERT_EQ(support.copyMetadata({4, 0, 0}), QV_STATUS_SUCCESS);  // an empty item copies as nothing
  EXPECT_EQ(support.getActionCount(), 5u);

  CollectingSink sink;
  ASSERT_EQ(support.applyToSink(&sink), QV_STATUS_SUCCESS);
  // Applying to a sink uses up the queue, so a second call would have no actions left to hand
  // over.
  EXPECT_EQ(support.getActionCount(), 0u);
  // Five actions give three packets: the addition, the modification and the copy. The two removals
  // only change the list of current items.
  ASSERT_EQ(sink.got.size(), 3u);
  // The sink sees the bare item: 3 bytes for "new", without the 4-byte length that stands in a
  // file.
  EXPECT_EQ(std::make_tuple(sink.got[0].kind, sink.got[0].image, sink.got[0].bytes, sink.got[0].length),
            std::make_tuple(7, 0, text("new"), 3u));
  EXPECT_EQ(std::make_tuple(sink.got[1].kind, sink.got[1].image, sink.got[1].bytes, sink.got[1].length),
            std::make_tuple(1, 1, text("one!"), 4u));
  EXPECT_EQ(std::make_tuple(sink.got[2].kind, sink.got[2].image, sink.got[2].bytes, sink.got[2].length),
            std::make_tuple(4, 0, Bytes{}, 0u));
  // The list begins as {1,0,0}, {3,0,0}, {1,0,1}, {5,2,1}, {4,0,0}. Modifying {1,0,1} keeps its
  // place, the removals take out the last two, and the added and the copied item go to the end in
  // queue order.
  EXPECT_EQ(listOf(support.getCurrentDescriptors()),
            (std::vector<MG3MetadataDesc>{{1, 0, 0}, {3, 0, 0}, {1, 0, 1}, {7, 0, 0}, {4, 0, 0}}));
}

namespace {

// A staged stream that claims to stand at a given position.
struct ClaimingStream : ScriptedStream {
  ClaimingStream(Bytes bytes, int64_t claimed) : ScriptedStream(std::move(bytes)), claimed_(claimed) {}
  // The length prefix is taken from the staged stream's position, so a claimed position tests
  // sizes around 4 GiB with three real bytes.
  int64_t tell() override { return claimed_; }

 private:
  int64_t claimed_;
};

}  // namespace

TEST(MG3MetadataEditing, TheLengthPrefixHoldsThirtyTwoBitsAndIsWrittenOnce) {
  // The largest length that four bytes can hold, written as four 0xff bytes. The item bytes that
  // follow come from reading the stream, so just the three real ones appear.
  ClaimingStream largest({1, 2, 3}, int64_t(UINT32_MAX));
  ScriptedStream out({});
  ASSERT_EQ(mg3WriteLengthPrefixed(largest, out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out.bytes(), (Bytes{0xff, 0xff, 0xff, 0xff, 1, 2, 3}));
  // The sum is made in 64 bits; in 32 bits it would wrap to 0 and look like an empty item. The
  // refusal comes before the first byte is written, so the output stays empty.
  ClaimingStream beyond({1, 2, 3}, int64_t(UINT32_MAX) + 1);
  ScriptedStream refused({});
  EXPECT_EQ(mg3WriteLengthPrefixed(beyond, refused), QV_STATUS_MG3_WRITE_FAILED);
  EXPECT_TRUE(refused.bytes().empty());

  // An adder that writes the whole payload, its length included, gets no second length.
  FileBuilder f;
  f.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  Source source(f.bytes());
  ASSERT_EQ(source.status, QV_STATUS_SUCCESS);
  MG3MetadataTool tool(&source.container);
  ASSERT_EQ(tool.initialize(), QV_STATUS_SUCCESS);
  // The payload is 6 bytes: the 4-byte length and "pq". With a prefix added again it would be 10
  // bytes, and the comparison at the end would fail.
  BytesAdder whole(mg3test::metadataPayload(text("pq")), false);
  ASSERT_EQ(tool.addMetadata({6, 0, 0}, whole), QV_STATUS_SUCCESS);
  ScriptedStream written({});
  ASSERT_EQ(tool.commit(written), QV_STATUS_SUCCESS);
  f.packet(mg3test::metadataPacket(6, 0), mg3test::metadataPayload(text("pq")));
  EXPECT_EQ(written.bytes(), f.bytes());
}
