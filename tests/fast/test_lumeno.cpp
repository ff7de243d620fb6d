/*
 * Checks LumenoStreamIo and the free functions around it against a file of known bytes: which
 * position a seek or read ends at, which bytes arrive, and how many system reads and moves that
 * took. The fixture writes the file, opens it for reading and sets the call counters to zero, so
 * the counts in a test are its own. Refused or failed reads report -1 through the count argument,
 * and a refused seek returns the position unchanged. The later tests open their own streams to
 * cover missing files, very large files and writing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "LumenoStreamFunctions.h"
#include "TempFolder.h"
#include "velimcore/VELIMException.h"
#include "win32_testhooks.h"
#include "win32layer.h"

namespace {

// 4096 + 512, so the row test gets a long row and a short one that ends with the file.
constexpr int kFileBytes = 4608;

// 7 and 251 share no factor, so the values repeat after 251 bytes and no sooner. A read from the
// wrong place shows unless it is off by a multiple of 251; an error of 4096 is not.
unsigned char fixtureByte(int i) { return static_cast<unsigned char>(i * 7 % 251); }

class LumenoStream : public ::testing::Test {
 protected:
  void SetUp() override {
    path = folder.file("stream.bin");
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kFileBytes; ++i) out.put(static_cast<char>(fixtureByte(i)));
    // Closed before the stream opens it, so that the bytes are in the file.
    out.close();
    stream = openReadStream(Velim::FileSpecifier::fromUtf8(path));
    ASSERT_NE(stream, nullptr);
    // Reset after the open, so that calls made while opening do not count.
    lowioResetCounters();
  }
  void TearDown() override {
    // The failure switch lies outside the stream and would otherwise carry over into the next
    // test.
    lowioSetReadFailure(false);
    closeStream(stream);
  }
  std::vector<unsigned char> readBytes(int count, int &got) {
    // A count of zero or less still gets one byte of room, so the stream receives a usable pointer
    // and must refuse the count itself.
    std::vector<unsigned char> bytes(static_cast<size_t>(count > 0 ? count : 1));
    got = readStream(stream, count, bytes.data());
    return bytes;
  }
  void expectFixtureAt(const std::vector<unsigned char> &bytes, int count, int at) {
    // A failed ASSERT leaves this helper but not the calling test, which goes on.
    for (int i = 0; i < count; ++i) ASSERT_EQ(bytes[i], fixtureByte(at + i)) << "byte " << i;
  }

  TempFolder folder;
  std::string path;
  LumenoStreamIo *stream = nullptr;
};

TEST_F(LumenoStream, BackwardSeekInsideBufferNeedsNoSecondRead) {
  int got = 0;
  const auto first = readBytes(10, got);
  ASSERT_EQ(got, 10);
  EXPECT_EQ(stream->seek(-10, LumenoStreamIo::FromCurrent), 0);
  const auto again = readBytes(10, got);
  ASSERT_EQ(got, 10);
  EXPECT_EQ(first, again);
  EXPECT_EQ(lowioReadCalls(), 1);
  EXPECT_EQ(lowioSeekMoves(), 0);
}

TEST_F(LumenoStream, ForwardSeekInsideBufferMovesOnlyTheCursor) {
  int got = 0;
  readBytes(10, got);
  // From position 10, after the ten bytes read, 100 further is 110. The seek returns the new
  // position.
  EXPECT_EQ(stream->seek(100, LumenoStreamIo::FromCurrent), 110);
  const auto bytes = readBytes(4, got);
  ASSERT_EQ(got, 4);
  expectFixtureAt(bytes, 4, 110);
  EXPECT_EQ(lowioSeekMoves(), 0);
  EXPECT_EQ(lowioReadCalls(), 1);
}

TEST_F(LumenoStream, SeeksOutsideTheBufferLandOnTheRightByte) {
  int got = 0;
  readBytes(10, got);
  // Forward past the buffered data, then back before the buffer start.
  EXPECT_EQ(stream->seek(4200, LumenoStreamIo::FromCurrent), 4210);
  auto bytes = readBytes(8, got);
  ASSERT_EQ(got, 8);
  expectFixtureAt(bytes, 8, 4210);
  // The last read ended at 4218, so 4000 back is 218.
  EXPECT_EQ(stream->seek(-4000, LumenoStreamIo::FromCurrent), 218);
  bytes = readBytes(8, got);
  expectFixtureAt(bytes, 8, 218);
  EXPECT_EQ(stream->seek(-8, LumenoStreamIo::FromEnd), kFileBytes - 8);
  bytes = readBytes(8, got);
  expectFixtureAt(bytes, 8, kFileBytes - 8);
  EXPECT_EQ(stream->seek(33, LumenoStreamIo::FromStart), 33);
  bytes = readBytes(1, got);
  expectFixtureAt(bytes, 1, 33);
}

// Whole rows read one after another, each after a seek from the start: one system read per row and
// no system move.
TEST_F(LumenoStream, SequentialRowReadsNeedNoMoves) {
  int got = 0;
  EXPECT_EQ(stream->seek(0, LumenoStreamIo::FromStart), 0);
  auto bytes = readBytes(4096, got);
  ASSERT_EQ(got, 4096);
  expectFixtureAt(bytes, 4096, 0);
  // The system position is already at 4096 after the first row, so this seek needs no move.
  EXPECT_EQ(stream->seek(4096, LumenoStreamIo::FromStart), 4096);
  bytes = readBytes(512, got);
  ASSERT_EQ(got, 512);
  expectFixtureAt(bytes, 512, 4096);
  EXPECT_EQ(lowioReadCalls(), 2);
  EXPECT_EQ(lowioSeekMoves(), 0);
  // Byte 100 is no longer buffered once the second row is read, so this seek is the first that
  // moves the file.
  EXPECT_EQ(stream->seek(100, LumenoStreamIo::FromStart), 100);
  EXPECT_EQ(lowioSeekMoves(), 1);
}

TEST_F(LumenoStream, ReadsToTheEndThenReportsNothing) {
  int got = 0;
  const auto bytes = readBytes(5000, got);
  ASSERT_EQ(got, kFileBytes);
  expectFixtureAt(bytes, kFileBytes, 0);
  // At the end of the file the count is -1, not 0.
  readBytes(1, got);
  EXPECT_EQ(got, -1);
}

TEST_F(LumenoStream, RejectedRequestsChangeNothing) {
  int got = 0;
  readBytes(0, got);
  EXPECT_EQ(got, -1);
  readBytes(-3, got);
  EXPECT_EQ(got, -1);
  readBytes(3, got);
  // An unknown origin is refused here and the position stays at 3; compare seekStream() in
  // FreeFunctionsUseCOrigins.
  EXPECT_EQ(stream->seek(5, 7), 3);
  EXPECT_EQ(tellStream(stream), 3);
  // A move before the start fails and leaves the position.
  EXPECT_EQ(stream->seek(-100, LumenoStreamIo::FromStart), 3);
  EXPECT_FALSE(stream->write(1, "x"));
}

TEST_F(LumenoStream, FirstModeSticks) {
  EXPECT_TRUE(stream->selectMode(LumenoStreamIo::ModeRead));
  EXPECT_FALSE(stream->selectMode(LumenoStreamIo::ModeWrite));
  int got = 0;
  readBytes(2, got);
  EXPECT_EQ(got, 2);
  EXPECT_TRUE(stream->rewind());
  EXPECT_EQ(tellStream(stream), 0);
}

TEST_F(LumenoStream, FreeFunctionsUseCOrigins) {
  EXPECT_EQ(seekStream(stream, 0, SEEK_END), kFileBytes);
  EXPECT_EQ(seekStream(stream, 10, SEEK_SET), 10);
  EXPECT_EQ(seekStream(stream, 5, SEEK_CUR), 15);
  // The free function treats an unknown origin as the start. From the current position, 15, the
  // answer would have been 35.
  EXPECT_EQ(seekStream(stream, 20, 9), 20);
  EXPECT_EQ(tellStream(nullptr), -1);
  EXPECT_TRUE(streamOk(0));
  EXPECT_FALSE(streamOk(-1));
}

TEST_F(LumenoStream, FailedSystemReadReportsNothingAndRecovers) {
  lowioSetReadFailure(true);
  int got = 0;
  readBytes(10, got);
  EXPECT_EQ(got, -1);
  EXPECT_EQ(tellStream(stream), 0);
  // After the failed read the stream must not believe it has buffered bytes: a step back from 0
  // stays at 0, and the next good read starts with the first byte.
  EXPECT_EQ(stream->seek(-1, LumenoStreamIo::FromCurrent), 0);
  lowioSetReadFailure(false);
  const auto bytes = readBytes(10, got);
  ASSERT_EQ(got, 10);
  expectFixtureAt(bytes, 10, 0);
}

TEST_F(LumenoStream, CloseThenReopen) {
  stream->close();
  int got = 0;
  readBytes(1, got);
  EXPECT_EQ(got, -1);
  EXPECT_EQ(tellStream(stream), -1);
  // The same object can be opened again; false opens it for reading, and it starts at byte 0.
  // TearDown() then closes it.
  stream->open(Velim::FileSpecifier::fromUtf8(path), false);
  const auto bytes = readBytes(3, got);
  ASSERT_EQ(got, 3);
  expectFixtureAt(bytes, 3, 0);
}

TEST(LumenoStreamOpen, MissingFileThrowsTheHostException) {
  TempFolder folder;
  const auto missing = Velim::FileSpecifier::fromUtf8(folder.file("missing.bin"));
  try {
    LumenoStreamIo stream(missing);
    FAIL() << "no exception";
  } catch (Velim::VELIMException *error) {
    // The exception is thrown as a pointer, so whoever catches it has to delete it.
    // openReadStream() answers null instead of throwing.
    EXPECT_EQ(error->message().utf8(), "Bad File name. Cannot open file.");
    delete error;
  }
  EXPECT_EQ(openReadStream(missing), nullptr);
  EXPECT_EQ(openReadStream(Velim::FileSpecifier()), nullptr);
}

// The stream's positions are 32-bit: a file of 2 GiB or more opens, says that it lies beyond them, and
// reads from its start as any other; one byte less lies within them. The files are sparse.
TEST(LumenoStreamOpen, AFileOf2GiBOrMoreLiesBeyondThePositions) {
  TempFolder folder;
  const std::string path = folder.file("large.bin");
  std::ofstream(path, std::ios::binary) << "head";
  const struct {
    off_t size;
    bool beyond;
  } cases[] = {{4, false}, {(off_t{1} << 31) - 1, false}, {off_t{1} << 31, true}, {off_t{5} << 31, true}};
  for (const auto &c : cases) {
    // Growing the file this way writes no data. The sizes rise from case to case, so "head" stays
    // in place.
    ASSERT_EQ(truncate(path.c_str(), c.size), 0);
    LumenoStreamIo stream(Velim::FileSpecifier::fromUtf8(path));
    EXPECT_EQ(stream.isBeyondPositions(), c.beyond) << c.size;
    char head[4];
    int got = 0;
    stream.read(4, head, got);
    EXPECT_EQ(got, 4) << c.size;
    EXPECT_EQ(std::string(head, 4), "head") << c.size;
    stream.close();
    EXPECT_FALSE(stream.isBeyondPositions());
  }
}

TEST(LumenoStreamOpen, WritesThroughAWriteStream) {
  TempFolder folder;
  const std::string path = folder.file("out.bin");
  LumenoStreamIo stream;
  stream.open(Velim::FileSpecifier::fromUtf8(path), true);
  EXPECT_FALSE(stream.selectMode(LumenoStreamIo::ModeRead));
  EXPECT_FALSE(stream.rewind());
  EXPECT_TRUE(stream.write(5, "hello"));
  int got = 0;
  char buf[4];
  stream.read(4, buf, got);
  EXPECT_EQ(got, -1);
  // Closed before the file is read back, so the comparison sees what really reached it.
  stream.close();
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hello");
}

TEST(CanCreateFile, ProbesWithoutTouchingExistingFiles) {
  TempFolder folder;
  const std::string existing = folder.file("kept.txt");
  std::ofstream(existing) << "keep";
  EXPECT_FALSE(canCreateFile(Velim::FileSpecifier::fromUtf8(existing)));
  std::ifstream in(existing);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");

  const std::string fresh = folder.file("fresh.txt");
  EXPECT_TRUE(canCreateFile(Velim::FileSpecifier::fromUtf8(fresh)));
  // The probe must not leave the file it tried to create behind.
  EXPECT_NE(access(fresh.c_str(), F_OK), 0);
  EXPECT_FALSE(canCreateFile(Velim::FileSpecifier::fromUtf8(folder.file("no/such/folder.txt"))));
}

}  // namespace
