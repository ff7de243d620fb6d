/*
 * Checks the stream classes behind one interface: a growing memory buffer, a window on a parent
 * stream, a borrowed C FILE and a file stream that reads ahead, then the helpers that copy,
 * compare, clone and print through it. The streams share a contract: the end mark follows a short
 * read and a seek clears it, a refused seek leaves the position alone, and open comes before any
 * transfer. A scripted stream and counting memory functions produce failures on demand, and the
 * file stream is compared with the C library's own.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "QVIODynamicMemStream.h"
#include "QVIOFileStream.h"
#include "QVIOStreamUtils.h"
#include "QVIOSubStream.h"
#include "QVSTDIOStream.h"
#include "SignalInterrupter.h"
#include "win32layer.h"

using namespace Quovane;

namespace {

// A value that names none of the three origins. The memory, window and C FILE streams answer it
// with a plain failure, the file stream with a bad-argument status.
constexpr QVIOSeekOrigin kBadOrigin = static_cast<QVIOSeekOrigin>(5);

// Each byte is (i * 7 + 3) mod 256: 3, 10, 17, and 262 - 256 = 6 at i = 37. As 7 is odd, the
// values repeat only after 256 bytes, so data displaced by 1 to 255 bytes does not match.
std::vector<uint8_t> pattern(size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

// A scripted stream over a byte vector: it can accept only part of each write, report a chosen error
// status, fail its position query, and count its destruction.
class SpyStream : public QVIOStreamInf {
 public:
  // The counter is borrowed, not owned: it has to outlive the stream, since the destructor writes
  // to it.
  explicit SpyStream(std::vector<uint8_t> data = {}, int *destroyed = nullptr)
      : data_(std::move(data)), destroyed_(destroyed) {}
  ~SpyStream() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }

  bool isAtEnd() override { return atEnd_; }
  bool isOpen() override { return open_; }
  QVStatusCode open() override {
    ++opens;
    open_ = true;
    position_ = 0;
    return QV_STATUS_SUCCESS;
  }
  QVStatusCode close() override {
    ++closes;
    open_ = false;
    return QV_STATUS_SUCCESS;
  }
  uint32_t read(void *buffer, uint32_t count) override {
    // Seek does not check its target against the data, so the position may lie beyond it. Testing
    // first keeps the unsigned subtraction from wrapping to a huge count.
    const size_t available = position_ < data_.size() ? data_.size() - position_ : 0;
    const size_t moved = std::min<size_t>(count, available);
    if (moved > 0) memcpy(buffer, data_.data() + position_, moved);
    position_ += moved;
    // As in the C library, the mark is set by a read that came back short, not by one that ended
    // exactly at the last byte.
    atEnd_ = moved < count;
    return static_cast<uint32_t>(moved);
  }
  uint32_t write(const void *data, uint32_t count) override {
    ++writes;
    uint32_t accepted = count;
    // Each write uses up one entry of the list. With {300}, a write of 1000 bytes takes 300 and
    // the next write takes all it is offered.
    if (!writeLimits.empty()) {
      accepted = std::min(count, writeLimits.front());
      writeLimits.erase(writeLimits.begin());
    }
    // Writing past the end grows the vector, and resize fills any gap with zeros.
    if (data_.size() < position_ + accepted) data_.resize(position_ + accepted);
    if (accepted > 0) memcpy(data_.data() + position_, data, accepted);
    position_ += accepted;
    return accepted;
  }
  QVStatusCode seek(int64_t offset, QVIOSeekOrigin origin) override {
    // Only absolute seeks are served. Helpers that have to seek relative to the end or the current
    // position get a failure from this stream.
    if (origin != QV_SEEK_FROM_START || offset < 0) return QV_STATUS_FAILURE;
    position_ = static_cast<size_t>(offset);
    atEnd_ = false;
    return QV_STATUS_SUCCESS;
  }
  // A failed position query does not touch errorStatus, so a test can make a stream that fails
  // while reporting no error.
  int64_t tell() override { return failTell ? -1 : static_cast<int64_t>(position_); }
  QVIOStreamInf *clone() override { return nullptr; }
  QVStatusCode getErrorStatus() override { return errorStatus; }
  const char *getStreamId() override { return "spy:"; }

  const std::vector<uint8_t> &data() const { return data_; }

  // Bytes accepted by each coming write; writes beyond the list accept everything.
  std::vector<uint32_t> writeLimits;
  // Reported as it stands, whatever the last call did; tests set it to steer how a caller treats a
  // short write.
  QVStatusCode errorStatus = QV_STATUS_SUCCESS;
  bool failTell = false;
  int opens = 0;
  int closes = 0;
  int writes = 0;

 private:
  std::vector<uint8_t> data_;
  size_t position_ = 0;
  bool open_ = false;
  bool atEnd_ = false;
  int *destroyed_;
};

// Memory functions that record what they are asked, and can be told to fail.
struct Heap {
  // The counters rise before fail is looked at, so refused requests are counted too.
  int allocations = 0;
  int reallocations = 0;
  int frees = 0;
  // The size last asked of either the allocate or the reallocate function, which is how the tests
  // see the growth steps.
  size_t lastSize = 0;
  bool fail = false;
};

// These objects serve as template arguments, so they need static storage. Each one yields its own
// set of plain functions, of the kind the stream takes as pointers, and with two sets a test can
// see which one a buffer was returned to.
Heap heapA;
Heap heapB;

template <Heap &heap>
void *heapAllocate(size_t size) {
  ++heap.allocations;
  heap.lastSize = size;
  return heap.fail ? nullptr : malloc(size);
}
template <Heap &heap>
void heapFree(void *block) {
  // Null blocks are counted as well, so equal numbers of frees and allocations also rule out a
  // stray call with null.
  ++heap.frees;
  free(block);
}
template <Heap &heap>
void *heapReallocate(void *block, size_t size) {
  ++heap.reallocations;
  heap.lastSize = size;
  // Like realloc, a refused request leaves the old block valid and still owned by the caller.
  return heap.fail ? nullptr : realloc(block, size);
}

class MemStreamTest : public ::testing::Test {
 protected:
  // The heaps are globals that outlive a test; without the reset, the counts and the fail flag of
  // one test would leak into the next.
  void SetUp() override {
    heapA = Heap();
    heapB = Heap();
  }
  // Binds the stream to heapA and opens it. Without realloc a null pointer is passed, which forces
  // the stream to grow by allocating, copying and freeing. The function returns void because the
  // ASSERT macros leave by a plain return.
  void initializeA(QVIODynamicMemStream &stream, uint32_t size, float growth = 1.6f, bool withRealloc = true) {
    ASSERT_EQ(stream.initialize(size, heapAllocate<heapA>, heapFree<heapA>,
                                withRealloc ? heapReallocate<heapA> : nullptr, growth),
              QV_STATUS_SUCCESS);
    ASSERT_EQ(stream.open(), QV_STATUS_SUCCESS);
  }
  // Finds the length by seeking to the end and asking for the position, then rewinds and reads it
  // all. The stream is left at its end, so a write that follows appends. EXPECT is used because
  // ASSERT cannot leave a function that returns a value.
  static std::vector<uint8_t> contents(QVIOStreamInf &stream) {
    EXPECT_EQ(stream.seek(0, QV_SEEK_FROM_END), QV_STATUS_SUCCESS);
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.tell()));
    EXPECT_EQ(stream.seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
    if (!bytes.empty()) {
      EXPECT_EQ(stream.read(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
    }
    return bytes;
  }
};

}  // namespace

TEST_F(MemStreamTest, WriteAfterGapThenReadToTheEnd) {
  QVIODynamicMemStream stream;
  ASSERT_EQ(stream.initialize(4096, 1.6f), QV_STATUS_SUCCESS);
  EXPECT_FALSE(stream.isOpen());
  ASSERT_EQ(stream.open(), QV_STATUS_SUCCESS);
  // Seeking past the end is allowed and stores nothing yet. The write then fills bytes 0 to 9 with
  // zeros and ends at 10 + 5 = 15.
  ASSERT_EQ(stream.seek(10, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  const uint8_t five[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(stream.write(five, 5), 5u);
  EXPECT_EQ(stream.tell(), 15);

  ASSERT_EQ(stream.seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  uint8_t bytes[20];
  memset(bytes, 0xEE, sizeof bytes);
  EXPECT_EQ(stream.read(bytes, 15), 15u);
  // The read took exactly what was left, so the end has not been met yet; the next read, which
  // gets nothing, meets it.
  EXPECT_FALSE(stream.isAtEnd());
  const uint8_t expected[15] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5};
  EXPECT_EQ(memcmp(bytes, expected, 15), 0);
  EXPECT_EQ(stream.read(bytes, 1), 0u);
  EXPECT_TRUE(stream.isAtEnd());

  // A short read sets the end flag at once; a seek clears it.
  ASSERT_EQ(stream.seek(-3, QV_SEEK_FROM_END), QV_STATUS_SUCCESS);
  EXPECT_FALSE(stream.isAtEnd());
  EXPECT_EQ(stream.read(bytes, 10), 3u);
  EXPECT_TRUE(stream.isAtEnd());
  // FAILURE is the answer here even though no transfer went wrong, so callers have to judge this
  // stream by its counts, not by this status.
  EXPECT_EQ(stream.getErrorStatus(), QV_STATUS_FAILURE);
}

TEST_F(MemStreamTest, SeekTargetsAreChecked) {
  QVIODynamicMemStream stream;
  ASSERT_EQ(stream.initialize(16, 2.0f), QV_STATUS_SUCCESS);
  ASSERT_EQ(stream.open(), QV_STATUS_SUCCESS);
  // A target before the start is a plain failure, while an offset outside the signed 32-bit range,
  // such as 2147483648 below, is a bad argument.
  EXPECT_EQ(stream.seek(-1, QV_SEEK_FROM_CURRENT), QV_STATUS_FAILURE);
  EXPECT_EQ(stream.tell(), 0);
  EXPECT_EQ(stream.seek(2147483648LL, QV_SEEK_FROM_START), QV_STATUS_STREAM_BAD_ARGUMENT);
  EXPECT_EQ(stream.seek(-2147483649LL, QV_SEEK_FROM_END), QV_STATUS_STREAM_BAD_ARGUMENT);
  EXPECT_EQ(stream.seek(0, kBadOrigin), QV_STATUS_FAILURE);

  // Two seeks that each pass the offset test may not carry the position beyond the 31-bit range.
  ASSERT_EQ(stream.seek(INT32_MAX, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  EXPECT_EQ(stream.seek(INT32_MAX, QV_SEEK_FROM_CURRENT), QV_STATUS_STREAM_BAD_ARGUMENT);
  EXPECT_EQ(stream.seek(1, QV_SEEK_FROM_CURRENT), QV_STATUS_STREAM_BAD_ARGUMENT);
  EXPECT_EQ(stream.tell(), INT32_MAX);
  // Nothing can be written there: the buffer never grows past 2^31 - 1 bytes.
  const uint8_t byte = 9;
  // Position 2^31 - 1 plus one byte would need a buffer of 2^31 bytes, so the write is refused as
  // out of memory.
  EXPECT_EQ(stream.write(&byte, 1), 0u);
  EXPECT_EQ(stream.getErrorStatus(), QV_STATUS_STREAM_OUT_OF_MEMORY);
  uint8_t out;
  EXPECT_EQ(stream.read(&out, 1), 0u);
  EXPECT_EQ(stream.tell(), 0);  // a read past the data moves back to its end
}

// NaN compares false with everything, so the range check has to be written to accept what lies
// inside, not to reject what lies outside.
TEST_F(MemStreamTest, GrowthFactorMustLieAboveOneUpToTwo) {
  const struct {
    float growth;
    QVStatusCode status;
  } cases[] = {{1.0f, QV_STATUS_STREAM_BAD_ARGUMENT},
               {2.5f, QV_STATUS_STREAM_BAD_ARGUMENT},
               {0.0f, QV_STATUS_STREAM_BAD_ARGUMENT},
               {std::nanf(""), QV_STATUS_STREAM_BAD_ARGUMENT},
               {2.0f, QV_STATUS_SUCCESS},
               {1.0001f, QV_STATUS_SUCCESS}};
  for (const auto &c : cases) {
    QVIODynamicMemStream stream;
    EXPECT_EQ(stream.initialize(64, c.growth), c.status) << c.growth;
  }
  QVIODynamicMemStream open;
  // Opening works without any initialise, and an open stream refuses to be initialised even with
  // good arguments.
  open.open();
  EXPECT_EQ(open.initialize(64, 1.5f), QV_STATUS_STREAM_ALREADY_OPEN);
}

// The buffer grows by the factor or to the exact need, whichever is larger. One byte more than
// 4096 gives 4096 * 1.6 = 6553, fraction dropped. Then 4097 + 10000 = 14097 bytes are needed, more
// than 6553 * 1.6 = 10484, so 14097 is asked for.
TEST_F(MemStreamTest, GrowsGeometricallyOrToTheNeed) {
  for (bool withRealloc : {true, false}) {
    SCOPED_TRACE(withRealloc ? "reallocate" : "allocate and copy");
    heapA = Heap();
    QVIODynamicMemStream stream;
    initializeA(stream, 4096, 1.6f, withRealloc);
    const std::vector<uint8_t> first = pattern(4096);
    ASSERT_EQ(stream.write(first.data(), 4096), 4096u);
    EXPECT_EQ(heapA.allocations, 1);

    const uint8_t one = 0x5A;
    ASSERT_EQ(stream.write(&one, 1), 1u);
    EXPECT_EQ(heapA.lastSize, 6553u);
    const std::vector<uint8_t> big = pattern(10000);
    ASSERT_EQ(stream.write(big.data(), 10000), 10000u);
    EXPECT_EQ(heapA.lastSize, 14097u);
    // Both ways grow twice. Without realloc the first allocation, made by initialise, is taken off
    // the count.
    EXPECT_EQ(withRealloc ? heapA.reallocations : heapA.allocations - 1, 2);

    std::vector<uint8_t> expected = first;
    expected.push_back(one);
    expected.insert(expected.end(), big.begin(), big.end());
    EXPECT_EQ(contents(stream), expected);
  }
  // The counts were cleared at the start of each round, so these are the last round's, taken after
  // its stream was destroyed: three blocks allocated and three freed.
  EXPECT_EQ(heapA.frees, heapA.allocations);
}

TEST_F(MemStreamTest, FailedGrowthKeepsTheData) {
  QVIODynamicMemStream stream;
  initializeA(stream, 8);
  const std::vector<uint8_t> data = pattern(8);
  ASSERT_EQ(stream.write(data.data(), 8), 8u);
  heapA.fail = true;
  // The buffer of 8 is full, so this byte forces a growth that fails. Nothing is taken, the
  // position stays at 8 and the old bytes must survive.
  EXPECT_EQ(stream.write(data.data(), 1), 0u);
  EXPECT_EQ(stream.getErrorStatus(), QV_STATUS_STREAM_OUT_OF_MEMORY);
  EXPECT_EQ(stream.tell(), 8);
  heapA.fail = false;
  EXPECT_EQ(contents(stream), data);
  // The out-of-memory status does not stick: after the later successful seeks and read the stream
  // is back to its usual answer.
  EXPECT_EQ(stream.getErrorStatus(), QV_STATUS_FAILURE);

  QVIODynamicMemStream refused;
  heapA.fail = true;
  EXPECT_EQ(refused.initialize(8, heapAllocate<heapA>, heapFree<heapA>, nullptr, 1.5f), QV_STATUS_STREAM_OUT_OF_MEMORY);
}

TEST_F(MemStreamTest, ReinitializeFreesWithTheFunctionsThatAllocated) {
  {
    QVIODynamicMemStream stream;
    initializeA(stream, 32);
    // Refused while open or with a bad growth: the old functions stay in charge of the old buffer.
    EXPECT_EQ(stream.initialize(64, heapAllocate<heapB>, heapFree<heapB>, nullptr, 1.5f),
              QV_STATUS_STREAM_ALREADY_OPEN);
    stream.close();
    EXPECT_EQ(stream.initialize(64, heapAllocate<heapB>, heapFree<heapB>, nullptr, 3.0f),
              QV_STATUS_STREAM_BAD_ARGUMENT);
    EXPECT_EQ(heapA.frees, 0);
    // The accepted call releases the old block through heapA, whose functions made it, and only
    // then puts heapB in charge. Returning a block to the wrong set would corrupt a heap with real
    // allocators.
    ASSERT_EQ(stream.initialize(64, heapAllocate<heapB>, heapFree<heapB>, nullptr, 1.5f), QV_STATUS_SUCCESS);
    EXPECT_EQ(heapA.frees, 1);
    // The short form keeps the functions already set, so the 128 bytes also come from heapB. That
    // makes two allocations there, and shows that the refused calls above allocated nothing.
    ASSERT_EQ(stream.initialize(128, 1.5f), QV_STATUS_SUCCESS);
    EXPECT_EQ(heapB.frees, 1);
  }
  EXPECT_EQ(heapA.allocations, 1);
  EXPECT_EQ(heapB.allocations, 2);
  EXPECT_EQ(heapB.frees, 2);
}

TEST_F(MemStreamTest, CloseKeepsDataAndCloneIsIndependent) {
  QVIODynamicMemStream stream;
  initializeA(stream, 16);
  const std::vector<uint8_t> data = pattern(40);
  ASSERT_EQ(stream.write(data.data(), 40), 40u);
  ASSERT_EQ(stream.close(), QV_STATUS_SUCCESS);
  // A closed memory stream reports 2^32 - 1, the unsigned 32-bit form of -1, where the window and
  // file streams report -1.
  EXPECT_EQ(stream.tell(), 4294967295LL);
  uint8_t byte;
  EXPECT_EQ(stream.read(&byte, 1), 0u);
  EXPECT_EQ(stream.write(&byte, 1), 0u);

  // A closed stream can still be cloned. The copy starts closed and holds its own bytes: the three
  // appended to it below must not show up in the original.
  std::unique_ptr<QVIOStreamInf> copy(stream.clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isOpen());
  EXPECT_STREQ(copy->getStreamId(), "qv_dynamicmemstream:");
  ASSERT_EQ(copy->open(), QV_STATUS_SUCCESS);
  EXPECT_EQ(contents(*copy), data);
  ASSERT_EQ(copy->write(data.data(), 3), 3u);

  ASSERT_EQ(stream.open(), QV_STATUS_SUCCESS);
  // Opening twice is harmless here, while the file stream refuses it.
  EXPECT_EQ(stream.open(), QV_STATUS_SUCCESS);
  EXPECT_EQ(contents(stream), data);

  // The clone allocates through the functions of its source, so their failure makes it null.
  heapA.fail = true;
  EXPECT_EQ(stream.clone(), nullptr);
}

TEST_F(MemStreamTest, DetachHandsOverTheBuffer) {
  QVIODynamicMemStream stream;
  initializeA(stream, 8);
  ASSERT_EQ(stream.write("abcdef", 6), 6u);
  uint8_t *buffer = nullptr;
  // From here the block belongs to the caller, who has to free it with the function that matches
  // the stream's allocator. The stream is closed and keeps nothing, so it is empty when opened
  // again.
  EXPECT_EQ(stream.detachBuffer(&buffer), QV_STATUS_SUCCESS);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(memcmp(buffer, "abcdef", 6), 0);
  heapFree<heapA>(buffer);
  EXPECT_FALSE(stream.isOpen());
  ASSERT_EQ(stream.open(), QV_STATUS_SUCCESS);
  EXPECT_TRUE(contents(stream).empty());
}

// With no initial buffer, a read meets the end at once and the first write makes the buffer.
TEST_F(MemStreamTest, NeverInitializedStreamIsWritableOnceOpen) {
  QVIODynamicMemStream stream;
  EXPECT_EQ(stream.tell(), 4294967295LL);
  ASSERT_EQ(stream.open(), QV_STATUS_SUCCESS);
  uint8_t byte;
  EXPECT_EQ(stream.read(&byte, 1), 0u);
  EXPECT_TRUE(stream.isAtEnd());
  ASSERT_EQ(stream.write("xyz", 3), 3u);
  EXPECT_EQ(contents(stream), (std::vector<uint8_t>{'x', 'y', 'z'}));
}

namespace {

// A parent of 300 patterned bytes held in a memory stream.
class SubStreamTest : public ::testing::Test {
 protected:
  // The parent is filled and closed again. A memory stream keeps its bytes when closed, so the
  // tests can see that opening a window opens its parent.
  void SetUp() override {
    bytes_ = pattern(300);
    ASSERT_EQ(parent_.initialize(300, 2.0f), QV_STATUS_SUCCESS);
    ASSERT_EQ(parent_.open(), QV_STATUS_SUCCESS);
    ASSERT_EQ(parent_.write(bytes_.data(), 300), 300u);
    ASSERT_EQ(parent_.close(), QV_STATUS_SUCCESS);
  }
  std::vector<uint8_t> bytes_;
  // Tests lend this to local windows without giving up ownership; as a fixture member it outlives
  // them.
  QVIODynamicMemStream parent_;
};

}  // namespace

// The window covers parent bytes 100 up to, not including, 200, and its positions count from 0.
// Position 0 is the parent's 100, and the window holds no position of its own: tell follows the
// parent.
TEST_F(SubStreamTest, WindowClipsReadsAndSeeks) {
  QVIOSubStream sub;
  ASSERT_EQ(sub.initialize(&parent_, 100, 200, false), QV_STATUS_SUCCESS);
  EXPECT_FALSE(sub.isOpen());
  ASSERT_EQ(sub.open(), QV_STATUS_SUCCESS);
  EXPECT_TRUE(parent_.isOpen());
  EXPECT_EQ(sub.tell(), 0);
  EXPECT_EQ(parent_.tell(), 100);

  std::vector<uint8_t> got(150);
  // Clipped to the 100 bytes of the window although the parent has more, and as fewer than 150
  // came back the end mark is set.
  EXPECT_EQ(sub.read(got.data(), 150), 100u);
  EXPECT_TRUE(sub.isAtEnd());
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 100, bytes_.begin() + 100));
  EXPECT_EQ(sub.read(got.data(), 1), 0u);

  EXPECT_EQ(sub.seek(0, QV_SEEK_FROM_END), QV_STATUS_SUCCESS);
  EXPECT_FALSE(sub.isAtEnd());
  EXPECT_EQ(sub.tell(), 100);
  // Position 100, just behind the last byte, is a legal target; 101 is not.
  EXPECT_EQ(sub.seek(101, QV_SEEK_FROM_START), QV_STATUS_STREAM_BAD_ARGUMENT);
  EXPECT_EQ(sub.seek(-1, QV_SEEK_FROM_START), QV_STATUS_STREAM_BAD_ARGUMENT);
  // Adding this offset to the window's end would overflow 64 bits, so it must be refused before
  // the sum is formed.
  EXPECT_EQ(sub.seek(INT64_MAX, QV_SEEK_FROM_END), QV_STATUS_STREAM_BAD_ARGUMENT);
  EXPECT_EQ(sub.seek(0, kBadOrigin), QV_STATUS_FAILURE);
  EXPECT_EQ(sub.tell(), 100);  // refused seeks leave the parent where it was
  ASSERT_EQ(sub.seek(-40, QV_SEEK_FROM_CURRENT), QV_STATUS_SUCCESS);
  EXPECT_EQ(sub.tell(), 60);
  EXPECT_EQ(sub.read(got.data(), 40), 40u);
  EXPECT_FALSE(sub.isAtEnd());  // exactly the rest of the window
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 40, bytes_.begin() + 160));

  // Writes are clipped at the window's end too.
  ASSERT_EQ(sub.seek(95, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  const std::vector<uint8_t> ten(10, 0xAB);
  // At 95 only five bytes of the window remain. The parent stops at 200, and its bytes from there
  // on are untouched.
  EXPECT_EQ(sub.write(ten.data(), 10), 5u);
  EXPECT_EQ(parent_.tell(), 200);
  EXPECT_EQ(sub.getErrorStatus(), QV_STATUS_FAILURE);
  EXPECT_STREQ(sub.getStreamId(), "qv_substream:");
}

TEST_F(SubStreamTest, WindowBeyondTheParentGivesAShortRead) {
  QVIOSubStream sub;
  // Initialise does not compare the window with the parent's length. The read then gives the 300 -
  // 250 = 50 bytes that exist.
  ASSERT_EQ(sub.initialize(&parent_, 250, 400, false), QV_STATUS_SUCCESS);
  ASSERT_EQ(sub.open(), QV_STATUS_SUCCESS);
  uint8_t got[100];
  EXPECT_EQ(sub.read(got, 100), 50u);
  EXPECT_TRUE(sub.isAtEnd());

  QVIOSubStream empty;
  // An empty window is accepted, unlike one whose end lies before its start.
  ASSERT_EQ(empty.initialize(&parent_, 20, 20, false), QV_STATUS_SUCCESS);
  ASSERT_EQ(empty.open(), QV_STATUS_SUCCESS);
  EXPECT_EQ(empty.read(got, 1), 0u);
  EXPECT_TRUE(empty.isAtEnd());
}

TEST_F(SubStreamTest, CloneSharesTheParentAndWindow) {
  QVIOSubStream sub;
  ASSERT_EQ(sub.initialize(&parent_, 10, 20, false), QV_STATUS_SUCCESS);
  std::unique_ptr<QVIOStreamInf> copy(sub.clone());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->open(), QV_STATUS_SUCCESS);
  // The clone uses the same parent, so opening one opens both. They also share the parent's single
  // position, which means reads through one move the other.
  EXPECT_TRUE(sub.isOpen());
  uint8_t got[20];
  EXPECT_EQ(copy->read(got, 20), 10u);
  EXPECT_EQ(memcmp(got, bytes_.data() + 10, 10), 0);
}

// The last argument of initialise says whether the window owns its parent. An owned parent is
// deleted when another is bound or the window is destroyed; a borrowed one is closed but left
// alive. The destroyed counter tells the cases apart.
TEST(SubStream, OwnershipAndFailedInitialize) {
  int destroyed = 0;
  {
    QVIOSubStream owner;
    ASSERT_EQ(owner.initialize(new SpyStream(pattern(10), &destroyed), 0, 10, true), QV_STATUS_SUCCESS);
    // Binding another parent lets go of the first.
    ASSERT_EQ(owner.initialize(new SpyStream(pattern(10), &destroyed), 0, 10, true), QV_STATUS_SUCCESS);
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 2);

  auto *borrowed = new SpyStream(pattern(10), &destroyed);
  {
    QVIOSubStream user;
    ASSERT_EQ(user.initialize(borrowed, 2, 4, false), QV_STATUS_SUCCESS);
  }
  EXPECT_EQ(destroyed, 2);
  // Destroying the window closed the borrowed parent, even though the window never opened it.
  EXPECT_EQ(borrowed->closes, 1);

  // A refused window takes no ownership and keeps no pointer: the caller may delete the parent first.
  auto *refusedParent = new SpyStream(pattern(10), &destroyed);
  auto sub = std::make_unique<QVIOSubStream>();
  EXPECT_EQ(sub->initialize(refusedParent, 200, 100, true), QV_STATUS_FAILURE);
  delete refusedParent;
  // The parent is gone by now, so a window that had kept the pointer would touch freed memory here
  // or in its destructor.
  EXPECT_FALSE(sub->isOpen());
  sub.reset();
  // Still three: a window that had taken ownership would have deleted the parent a second time.
  EXPECT_EQ(destroyed, 3);
  delete borrowed;
}

TEST(SubStream, UnboundOrFailingParentMovesNothing) {
  QVIOSubStream unbound;
  uint8_t byte = 0;
  EXPECT_FALSE(unbound.isOpen());
  EXPECT_EQ(unbound.open(), QV_STATUS_FAILURE);
  EXPECT_EQ(unbound.read(&byte, 1), 0u);
  EXPECT_EQ(unbound.write(&byte, 1), 0u);
  EXPECT_EQ(unbound.tell(), -1);
  EXPECT_EQ(unbound.seek(0, QV_SEEK_FROM_START), QV_STATUS_FAILURE);
  EXPECT_EQ(unbound.clone(), nullptr);

  // A parent whose position cannot be read, and which reports no error, still fails the relative seek.
  SpyStream parent(pattern(10));
  QVIOSubStream sub;
  ASSERT_EQ(sub.initialize(&parent, 0, 10, false), QV_STATUS_SUCCESS);
  ASSERT_EQ(sub.open(), QV_STATUS_SUCCESS);
  // The parent's own status stays at success. Passing it on would make a seek that did not happen
  // look like one that did, so the window has to supply a failure itself.
  parent.failTell = true;
  EXPECT_EQ(sub.seek(1, QV_SEEK_FROM_CURRENT), QV_STATUS_FAILURE);
  // Without a position the window cannot tell how much it may read, so it moves nothing, and it
  // does not take that for the end.
  EXPECT_EQ(sub.read(&byte, 1), 0u);
  EXPECT_FALSE(sub.isAtEnd());
  EXPECT_EQ(sub.tell(), -1);
}

TEST(StdioStream, ReadsAndWritesTheCallersFile) {
  // The file has no name to clean up; it vanishes when it is closed at the end of the test.
  FILE *file = tmpfile();
  ASSERT_NE(file, nullptr);
  {
    QVSTDIOStream stream;
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream.open(), QV_STATUS_FAILURE);
    EXPECT_EQ(stream.setFile(nullptr), QV_STATUS_FAILURE);
    EXPECT_EQ(stream.clone(), nullptr);
    ASSERT_EQ(stream.setFile(file), QV_STATUS_SUCCESS);
    ASSERT_EQ(stream.open(), QV_STATUS_SUCCESS);
    EXPECT_EQ(stream.write("hello", 5), 5u);
    EXPECT_EQ(stream.tell(), 5);
    EXPECT_EQ(stream.seek(0, kBadOrigin), QV_STATUS_FAILURE);
    // Offsets that do not fit in 32 bits are refused here; large files are the business of the
    // file stream.
    EXPECT_EQ(stream.seek(INT64_C(1) << 32, QV_SEEK_FROM_START), QV_STATUS_FAILURE);
    ASSERT_EQ(stream.seek(-4, QV_SEEK_FROM_END), QV_STATUS_SUCCESS);
    // The clone shares the FILE, position and end flag included. It starts at 5 - 4 = 1 and reads
    // "ello", and the original then stands at the end as well.
    std::unique_ptr<QVIOStreamInf> copy(stream.clone());
    ASSERT_NE(copy, nullptr);
    // The zero fill ends the text after the four bytes that are read.
    char got[8] = {};
    EXPECT_EQ(copy->read(got, 8), 4u);
    EXPECT_STREQ(got, "ello");
    EXPECT_TRUE(stream.isAtEnd());
    EXPECT_EQ(stream.getErrorStatus(), QV_STATUS_SUCCESS);
    EXPECT_EQ(stream.close(), QV_STATUS_SUCCESS);
    EXPECT_STREQ(stream.getStreamId(), "qv_stdiostream:");
  }
  // Neither the stream nor its clone closed the file.
  EXPECT_EQ(fseek(file, 0, SEEK_SET), 0);
  EXPECT_EQ(fputc('H', file), 'H');
  fclose(file);
}

namespace {

// A fresh folder for each test, removed afterwards.
class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *base = getenv("TMPDIR");
    // mkdtemp replaces the six X characters in place, so it needs a writable string. An empty
    // TMPDIR is treated like an unset one.
    std::string templ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qvstreamsXXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string file(const char *name) const { return (dir_ / name).string(); }
  static std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void writeFile(const std::string &path, const std::string &text) {
    // The file is truncated first, and the temporary stream is destroyed at the end of the
    // statement, so the text is on file before the function returns.
    std::ofstream(path, std::ios::binary) << text;
  }
  // A failed ASSERT in here ends only this helper; the test that called it goes on.
  void openStream(QVIOFileStream &stream, const char *name, const char *mode) {
    ASSERT_EQ(stream.initialize(QVFilePath(file(name).c_str()), mode), QV_STATUS_SUCCESS);
    ASSERT_EQ(stream.open(), QV_STATUS_SUCCESS);
  }

  std::filesystem::path dir_;
};

}  // namespace

TEST(FileStreamId, IsAUriForAbsolutePathsWithForwardSlashes) {
  const struct {
    const char *path;
    const char *id;
  } cases[] = {{"C:\\img\\a.sid", "file://C:/img/a.sid"},
               {"img\\a.sid", "img/a.sid"},
               {"\\\\srv\\s\\a.sid", "file:////srv/s/a.sid"},
               {"/data/a.sid", "/data/a.sid"}};
  for (const auto &c : cases) {
    QVIOFileStream stream;
    ASSERT_EQ(stream.initialize(QVFilePath(c.path), "rb"), QV_STATUS_SUCCESS);
    EXPECT_STREQ(stream.getStreamId(), c.id);
    std::unique_ptr<QVIOStreamInf> copy(stream.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getStreamId(), c.id);
  }
  QVIOFileStream fresh;
  // Without a name the id is an empty text, not null.
  EXPECT_STREQ(fresh.getStreamId(), "");
}

TEST_F(FileStreamTest, OpenAndInitializeStates) {
  QVIOFileStream stream;
  EXPECT_EQ(stream.open(), QV_STATUS_STREAM_NO_SOURCE);
  // A missing file is not noticed by initialise; only open looks for it.
  EXPECT_EQ(stream.initialize(QVFilePath(file("missing").c_str()), "rb"), QV_STATUS_SUCCESS);
  EXPECT_EQ(stream.open(), QV_STATUS_FAILURE);

  writeFile(file("a"), "first");
  openStream(stream, "a", "rb");
  EXPECT_EQ(stream.open(), QV_STATUS_STREAM_ALREADY_OPEN);
  // A failed initialise closes the file and forgets it: open may not reach the file named before.
  EXPECT_EQ(stream.initialize(QVFilePath(file("a").c_str()), nullptr), QV_STATUS_STREAM_BAD_ARGUMENT);
  EXPECT_FALSE(stream.isOpen());
  EXPECT_EQ(stream.open(), QV_STATUS_STREAM_NO_SOURCE);
  openStream(stream, "a", "rb");
  // The cast picks the overload that takes a plain C string. Null and empty paths are refused and,
  // like the null mode above, also clear the earlier source.
  EXPECT_EQ(stream.initialize(static_cast<const char *>(nullptr), "rb"), QV_STATUS_STREAM_BAD_ARGUMENT);
  EXPECT_EQ(stream.open(), QV_STATUS_STREAM_NO_SOURCE);
  EXPECT_EQ(stream.initialize(QVFilePath(""), "rb"), QV_STATUS_STREAM_BAD_ARGUMENT);
  EXPECT_EQ(stream.open(), QV_STATUS_STREAM_NO_SOURCE);
  EXPECT_EQ(stream.clone(), nullptr);

  // A closed stream moves nothing and reports failure, not success.
  uint8_t byte;
  EXPECT_EQ(stream.read(&byte, 1), 0u);
  EXPECT_EQ(stream.write(&byte, 1), 0u);
  EXPECT_EQ(stream.tell(), -1);
  EXPECT_EQ(stream.seek(0, QV_SEEK_FROM_START), QV_STATUS_FAILURE);
  EXPECT_EQ(stream.getErrorStatus(), QV_STATUS_FAILURE);
  EXPECT_FALSE(stream.isAtEnd());
  EXPECT_EQ(stream.close(), QV_STATUS_SUCCESS);
  EXPECT_EQ(stream.close(), QV_STATUS_SUCCESS);
}

// C requires a positioning call between reading and writing on one FILE, and the stream has to
// supply it. After "hello" is read the position is 5, so the underscore replaces the blank and the
// next read goes on at 6 with "world".
TEST_F(FileStreamTest, SwitchesBetweenReadingAndWritingWithoutASeek) {
  {
    QVIOFileStream stream;
    openStream(stream, "rw", "w+b");
    ASSERT_EQ(stream.write("hello world", 11), 11u);
    ASSERT_EQ(stream.seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
    char got[16] = {};
    ASSERT_EQ(stream.read(got, 5), 5u);
    EXPECT_STREQ(got, "hello");
    EXPECT_EQ(stream.write("_", 1), 1u);
    memset(got, 0, sizeof got);
    // Sixteen bytes are asked for and five are left, so the read is short: it sets the end mark
    // but is no error.
    EXPECT_EQ(stream.read(got, sizeof got), 5u);
    EXPECT_STREQ(got, "world");
    EXPECT_TRUE(stream.isAtEnd());
    EXPECT_EQ(stream.getErrorStatus(), QV_STATUS_SUCCESS);
  }
  // The destructor closed and flushed the file.
  EXPECT_EQ(readFile(file("rw")), "hello_world");
}

TEST_F(FileStreamTest, SeekOriginsAndErrors) {
  writeFile(file("s"), "0123456789");
  QVIOFileStream stream;
  openStream(stream, "s", "rb");
  const struct {
    int64_t offset;
    QVIOSeekOrigin origin;
    int64_t position;
  } moves[] = {{4, QV_SEEK_FROM_START, 4}, {3, QV_SEEK_FROM_CURRENT, 7}, {-2, QV_SEEK_FROM_END, 8}};
  // Each move starts from the one before: 4, then 4 + 3 = 7, then 10 - 2 = 8.
  for (const auto &m : moves) {
    ASSERT_EQ(stream.seek(m.offset, m.origin), QV_STATUS_SUCCESS);
    EXPECT_EQ(stream.tell(), m.position);
  }
  for (int origin : {0, 1, 5}) {
    EXPECT_EQ(stream.seek(0, static_cast<QVIOSeekOrigin>(origin)), QV_STATUS_STREAM_BAD_ARGUMENT) << origin;
  }
  // A target before the start fails and leaves the stream at 8, where the last move put it.
  EXPECT_EQ(stream.seek(-1, QV_SEEK_FROM_START), QV_STATUS_FAILURE);
  EXPECT_EQ(stream.tell(), 8);
  // Writing to a stream opened for reading sets the C stream's error indicator.
  EXPECT_EQ(stream.write("x", 1), 0u);
  EXPECT_NE(stream.getErrorStatus(), QV_STATUS_SUCCESS);
}

// A read that a signal interrupts delivers what the file holds; one that the file fails comes back short
// and leaves the cause for the codec's host: the kernel fails a read of memory that is not mapped with
// EIO, as a disk fails a bad sector.
TEST_F(FileStreamTest, AnInterruptedReadIsMadeAgainAndAFailedOneTellsItsCause) {
  // A FIFO makes the calls below really wait, which gives signals a chance to arrive inside them;
  // reading an ordinary file would finish too soon.
  const std::string fifo = file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int writer = -1;
  {
    QVIOFileStream stream;
    ASSERT_EQ(stream.initialize(QVFilePath(fifo.c_str()), "rb"), QV_STATUS_SUCCESS);
    {
      // Opening a FIFO for reading waits until someone opens it for writing, so the writing end is
      // opened from the interrupter's callback. On Linux O_RDWR does not wait for the other side.
      const SignalInterrupter interrupting([&] { writer = open(fifo.c_str(), O_RDWR); });
      ASSERT_EQ(stream.open(), QV_STATUS_SUCCESS);
    }
    char got[8] = {};
    {
      // The stream reads ahead until the file ends: the writer's close ends it.
      const SignalInterrupter interrupting([&] {
        EXPECT_EQ(write(writer, "abcdef", 6), 6);
        close(writer);
      });
      EXPECT_EQ(stream.read(got, 6), 6u);
    }
    // Without at least one interruption the reads above would prove nothing.
    EXPECT_GT(SignalInterrupter::interruptions(), 0);
    EXPECT_STREQ(got, "abcdef");
    EXPECT_EQ(stream.getErrorStatus(), QV_STATUS_SUCCESS);
  }

  // Offset 0 of this file is address 0 of the process, which is not mapped, so the read fails in
  // the kernel without any broken hardware.
  QVIOFileStream memory;
  ASSERT_EQ(memory.initialize(QVFilePath("/proc/self/mem"), "rb"), QV_STATUS_SUCCESS);
  ASSERT_EQ(memory.open(), QV_STATUS_SUCCESS);
  ASSERT_EQ(memory.seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  // Cleared first, so the value checked at the end can only come from the read in between.
  SetLastError(ERROR_SUCCESS);
  char byte = 0;
  EXPECT_EQ(memory.read(&byte, 1), 0u);
  // A failed read also comes back short, but it must not pass for the end of the file.
  EXPECT_FALSE(memory.isAtEnd());
  EXPECT_NE(memory.getErrorStatus(), QV_STATUS_SUCCESS);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_DEVICE));
}

// A file clone opens the file for itself and starts at 0, so it reads 'a' while the original,
// still at 3, reads 'd'.
TEST_F(FileStreamTest, CloneIsClosedAndIndependent) {
  writeFile(file("c"), "abcdef");
  QVIOFileStream stream;
  openStream(stream, "c", "rb");
  ASSERT_EQ(stream.seek(3, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  std::unique_ptr<QVIOStreamInf> copy(stream.clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isOpen());
  EXPECT_STREQ(copy->getStreamId(), stream.getStreamId());
  ASSERT_EQ(copy->open(), QV_STATUS_SUCCESS);
  char got = 0;
  ASSERT_EQ(copy->read(&got, 1), 1u);
  EXPECT_EQ(got, 'a');
  ASSERT_EQ(stream.read(&got, 1), 1u);
  EXPECT_EQ(got, 'd');
}

TEST_F(FileStreamTest, PositionsBeyondFourGibibytes) {
  // 5368709123, which is above 2^32: a position cut to 32 bits would come out as 1073741827 and
  // fail the checks. Only one byte is written, so the file takes little space where the file
  // system supports holes.
  const int64_t far = (INT64_C(5) << 30) + 3;
  {
    QVIOFileStream stream;
    openStream(stream, "sparse", "wb");
    ASSERT_EQ(stream.seek(far, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
    if (stream.write("z", 1) != 1u) GTEST_SKIP() << "the file system refuses a sparse 5 GiB file";
    EXPECT_EQ(stream.tell(), far + 1);
  }
  QVIOFileStream stream;
  openStream(stream, "sparse", "rb");
  // The last byte lies at far, so the length is one more.
  EXPECT_EQ(QVIOStreamUtils::getSize(stream), far + 1);
  ASSERT_EQ(stream.seek(-1, QV_SEEK_FROM_END), QV_STATUS_SUCCESS);
  EXPECT_EQ(stream.tell(), far);
  char got = 0;
  ASSERT_EQ(stream.read(&got, 1), 1u);
  EXPECT_EQ(got, 'z');
}

// ext4 refuses positions from 2^44 on, and other file systems other positions: whatever this one takes,
// the stream takes, as the C library's stream does, and a position it refuses is a failed seek that
// leaves the stream where it stood, with a status to report until the next seek, read or write.
TEST_F(FileStreamTest, AFarSeekTheFileSystemRefusesIsAFailure) {
  writeFile(file("far"), "abcdef");
  const int64_t far = INT64_C(1) << 44;
  const struct {
    const char *name;
    int64_t offset;
    QVIOSeekOrigin origin;
    int64_t target;
  } seeks[] = {{"from the start", far, QV_SEEK_FROM_START, far},
               {"from where the stream stands", far - 2, QV_SEEK_FROM_CURRENT, far},
               {"to the furthest position there is", INT64_MAX, QV_SEEK_FROM_START, INT64_MAX}};
  for (const char *mode : {"rb", "r+b"})
    for (const auto &s : seeks) {
      SCOPED_TRACE(std::string(mode) + ", " + s.name);
      QVIOFileStream stream;
      openStream(stream, "far", mode);
      FILE *plain = fopen(file("far").c_str(), mode);
      ASSERT_NE(plain, nullptr);
      // The answer expected is found out at run time: a plain C stream tries the same target on
      // the same file, so the test holds on file systems with other limits.
      const bool taken = fseeko(plain, s.target, SEEK_SET) == 0;
      fclose(plain);
      // Standing at 2 makes the relative case, far - 2, aim at the same target as the absolute
      // one.
      ASSERT_EQ(stream.seek(2, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
      EXPECT_EQ(stream.seek(s.offset, s.origin) == QV_STATUS_SUCCESS, taken);
      char got[4] = {};
      if (taken) {
        EXPECT_EQ(stream.tell(), s.target);
        // A taken position past the data is no error: the read gives nothing, sets the end mark
        // and leaves the status at success.
        EXPECT_EQ(stream.read(got, 4), 0u);
        EXPECT_TRUE(stream.isAtEnd());
        EXPECT_EQ(stream.getErrorStatus(), QV_STATUS_SUCCESS);
        continue;
      }
      EXPECT_EQ(stream.tell(), 2);
      // The status tells of the refused seek until the next operation. The read below starts at
      // the unchanged position 2, delivers "cdef" and clears it.
      EXPECT_NE(stream.getErrorStatus(), QV_STATUS_SUCCESS);
      ASSERT_EQ(stream.read(got, 4), 4u);
      EXPECT_EQ(std::string(got, 4), "cdef");
      EXPECT_EQ(stream.getErrorStatus(), QV_STATUS_SUCCESS);
    }
}

// A pipe takes no positioning at all. A seek back to where it has been only notes the position, so the
// read there is what the pipe refuses: no bytes, no end, and a status to report. A seek further on is
// refused at once.
TEST_F(FileStreamTest, APositioningRefusedAtAReadIsNoCleanEnd) {
  const uint32_t window = QVIOFileStream::kReadAhead;
  // Three whole windows are read below and 100 bytes are left over, so the stream never meets the
  // end of the pipe.
  const std::vector<uint8_t> data = pattern(3 * window + 100);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  QVIOFileStream stream;
  // Opening the descriptor's entry under /proc gives the stream its own reading end, which it can
  // close without closing ends[0].
  ASSERT_EQ(stream.initialize(QVFilePath(("/proc/self/fd/" + std::to_string(ends[0])).c_str()), "rb"),
            QV_STATUS_SUCCESS);
  ASSERT_EQ(stream.open(), QV_STATUS_SUCCESS);
  // A pipe holds a limited number of bytes, so writing everything from this thread could block
  // before the read begins. The loop is needed because a single write may take only part of the
  // data.
  std::thread writer([&] {
    for (size_t at = 0; at < data.size();) {
      const ssize_t n = ::write(ends[1], data.data() + at, data.size() - at);
      if (n <= 0) break;
      at += size_t(n);
    }
    ::close(ends[1]);
  });
  std::vector<uint8_t> got(3 * window);
  EXPECT_EQ(stream.read(got.data(), 3 * window), 3 * window);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
  // By now the window no longer holds byte 10. The seek succeeds because nothing is asked of the
  // pipe yet, and the failure shows up in the read.
  EXPECT_EQ(stream.seek(10, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  EXPECT_EQ(stream.read(got.data(), 1), 0u);
  EXPECT_FALSE(stream.isAtEnd());
  EXPECT_NE(stream.getErrorStatus(), QV_STATUS_SUCCESS);
  EXPECT_EQ(stream.seek(4 * window, QV_SEEK_FROM_START), QV_STATUS_FAILURE);
  EXPECT_NE(stream.getErrorStatus(), QV_STATUS_SUCCESS);
  EXPECT_EQ(stream.close(), QV_STATUS_SUCCESS);
  // ends[0] stays open until the writer is done: writing to a pipe with no reader left would raise
  // SIGPIPE and end the process.
  writer.join();
  ::close(ends[0]);
}

// A sparse file's holes are zero bytes it does not store: skipHole passes over them and never over a
// stored byte, wherever it is asked, and leaves the stream where it stood. The file system is asked
// first, on a descriptor of its own: where it shows a hole, the stream must pass over it. A stream that
// writes does not ask the file, whose bytes may still be in the C stream's buffer.
TEST_F(FileStreamTest, SkipHolePassesOverUnstoredZerosOnly) {
  const int64_t kMiB = int64_t(1) << 20, size = 4 * kMiB;
  {
    std::ofstream out(file("sparse"), std::ios::binary);
    // Four stored bytes each at 0, 1 MiB and 3 MiB. The seeks leave gaps between them, and the
    // resize adds a last gap up to 4 MiB.
    for (const int64_t at : {int64_t(0), kMiB, 3 * kMiB}) {
      out.seekp(at);
      out.write("data", 4);
    }
  }
  std::filesystem::resize_file(file("sparse"), uintmax_t(size));
  const std::string bytes = readFile(file("sparse"));
  // What the file system says: the blocks it stores, and where the next stored byte is.
  const int descriptor = ::open(file("sparse").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  struct stat status;
  ASSERT_EQ(fstat(descriptor, &status), 0);
  // st_blocks counts units of 512 bytes, so fewer stored bytes than the length means the file has
  // holes.
  const bool holes = int64_t(status.st_blocks) * 512 < size;
  const auto storedFrom = [&](int64_t at) {
    // SEEK_DATA gives the next stored position at or after the one asked. It fails when only a
    // hole follows, where the answer becomes the file's end, and for positions at or past the end,
    // which are returned as they are.
    const off_t data = lseek(descriptor, off_t(at), SEEK_DATA);
    return data >= 0 ? int64_t(data) : at < size ? size : at;
  };
  QVIOFileStream stream;
  openStream(stream, "sparse", "rb");
  // Standing at 2, not at 0, lets the end of the test show that skipHole did not move the stream.
  ASSERT_EQ(stream.seek(2, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  int64_t shown = 0;
  for (const int64_t at : {int64_t(0), int64_t(4), int64_t(5000), kMiB - 1, kMiB, kMiB + 4, 2 * kMiB, 3 * kMiB + 3,
                           3 * kMiB + 4096, size - 1, size, size + 10}) {
    const int64_t next = stream.skipHole(at);
    // Not before the position asked, nor past a byte that is not zero or past the end.
    const size_t stored = bytes.find_first_not_of('\0', size_t(std::min(at, size)));
    // For 5000 the next byte that is not zero is at 1048576, so the answer may lie anywhere from
    // 5000 to there. For size + 10 both limits are size + 10, so the position comes back
    // unchanged.
    const int64_t bound = stored == std::string::npos ? std::max(at, size) : std::max(at, int64_t(stored));
    EXPECT_GE(next, at) << at;
    EXPECT_LE(next, bound) << at;
    // Past every hole the file system shows.
    if (holes && at < size && storedFrom(at) > at) {
      // Counts the holes actually checked, so the test can say at its end when the file system
      // gave it none.
      ++shown;
      EXPECT_GT(next, at) << at;
    }
  }
  ::close(descriptor);
  EXPECT_EQ(stream.tell(), 2);
  char got[2] = {};
  ASSERT_EQ(stream.read(got, 2), 2u);
  EXPECT_EQ(std::string(got, 2), "ta");

  QVIOFileStream writing;
  openStream(writing, "sparse", "r+b");
  // A stream that can write gives the position back unchanged, even though 5000 lies in a gap.
  EXPECT_EQ(writing.skipHole(5000), 5000);
  // The skip stands last, so the checks that hold on every file system have already run.
  if (shown == 0) GTEST_SKIP() << "this file system shows no holes";
}

namespace {

// The C library's stream doing what a file stream is asked, the way the file stream did before it read
// ahead: a positioning call between reading and writing, every seek a seek. What a caller sees of the
// file stream must be what it sees of this; its error is the C stream's, or a refused seek until the
// next seek, read or write.
struct PlainFile {
  FILE *file;
  int last = 0;  // 1 reading, 2 writing
  bool refused = false;

  void access(int kind) {
    refused = false;
    // A move by nothing is enough to satisfy C's rule for changing direction. It is left out after
    // a seek, which has set last to 0 and counts as the positioning call itself.
    if (last != 0 && last != kind) fseeko(file, 0, SEEK_CUR);
    last = kind;
  }
  uint32_t read(void *out, uint32_t count) {
    access(1);
    return static_cast<uint32_t>(fread(out, 1, count, file));
  }
  uint32_t write(const void *data, uint32_t count) {
    access(2);
    return static_cast<uint32_t>(fwrite(data, 1, count, file));
  }
  bool seek(int64_t offset, QVIOSeekOrigin origin) {
    const int whence = origin == QV_SEEK_FROM_START ? SEEK_SET : origin == QV_SEEK_FROM_CURRENT ? SEEK_CUR : SEEK_END;
    // fseeko does not set the error indicator that ferror reads, so a refused seek has to be
    // remembered apart from it.
    refused = fseeko(file, offset, whence) != 0;
    if (refused) return false;
    last = 0;
    return true;
  }
  bool error() const { return refused || ferror(file) != 0; }
};

}  // namespace

// Reads after seeks inside the window, at its edge, past it and past the end of the file, and reads
// longer than the window: each gives the file's bytes at the position asked, the position after them,
// and the end mark only for a read that came back short.
TEST_F(FileStreamTest, ReadsAfterSeeksInsideAtTheEdgeOfAndPastTheWindow) {
  const int64_t window = QVIOFileStream::kReadAhead;
  // Three windows and 123 bytes more, so the file's end does not fall on a window's edge.
  const std::vector<uint8_t> data = pattern(size_t(3 * window + 123));
  const int64_t size = int64_t(data.size());
  std::ofstream(file("f"), std::ios::binary).write(reinterpret_cast<const char *>(data.data()), size);
  QVIOFileStream stream;
  openStream(stream, "f", "rb");
  const struct {
    const char *name;
    int64_t at;  // where the seek goes, -1 for no seek
    QVIOSeekOrigin origin;
    uint32_t count;
  } steps[] = {
      {"a small read at the start", -1, QV_SEEK_FROM_START, 10},
      {"on from there", -1, QV_SEEK_FROM_START, 20},
      {"forward inside the window", 1000, QV_SEEK_FROM_CURRENT, 100},
      {"backward inside the window", 5, QV_SEEK_FROM_START, 5},
      {"to where the stream stands", 10, QV_SEEK_FROM_CURRENT, 3},
      {"the window's last bytes", window - 4, QV_SEEK_FROM_START, 4},
      {"just past its edge", window, QV_SEEK_FROM_START, 8},
      {"across the next window's edge", 2 * window - 3, QV_SEEK_FROM_START, 10},
      {"behind the window", 7, QV_SEEK_FROM_START, 9},
      {"longer than the window", 11, QV_SEEK_FROM_START, uint32_t(2 * window + 1)},
      {"exactly up to the end", size - 10, QV_SEEK_FROM_END, 10},
      {"at the end", -1, QV_SEEK_FROM_START, 1},
      {"a seek clears the end mark", size - 1, QV_SEEK_FROM_START, 1},
      {"across the end", size - 6, QV_SEEK_FROM_END, 20},
      {"past the end", size + 100, QV_SEEK_FROM_START, 4},
      {"back from past the end", window + 1, QV_SEEK_FROM_CURRENT, 3},
  };
  int64_t position = 0;
  for (const auto &s : steps) {
    SCOPED_TRACE(s.name);
    if (s.at >= 0) {
      // The table gives absolute targets, turned here into the offset each origin needs. After the
      // first two reads the position is 30, so target 1000 from the current position becomes 970,
      // and size - 10 from the end becomes -10.
      const int64_t offset = s.origin == QV_SEEK_FROM_START     ? s.at
                             : s.origin == QV_SEEK_FROM_CURRENT ? s.at - position
                                                                : s.at - size;
      ASSERT_EQ(stream.seek(offset, s.origin), QV_STATUS_SUCCESS);
      EXPECT_FALSE(stream.isAtEnd());
      position = s.at;
      EXPECT_EQ(stream.tell(), position);
    }
    std::vector<uint8_t> got(s.count);
    const uint32_t n = stream.read(got.data(), s.count);
    // Past the end size - position is negative, -100 for the step at size + 100, and is raised to
    // 0.
    const int64_t expected = std::max<int64_t>(0, std::min<int64_t>(s.count, size - position));
    ASSERT_EQ(n, uint32_t(expected));
    // With nothing read the position may lie past the data, and an iterator there would be
    // invalid, so the start is used for the empty comparison.
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, data.begin() + (n ? position : 0)));
    position += n;
    EXPECT_EQ(stream.tell(), position);
    EXPECT_EQ(stream.isAtEnd(), n < s.count);
    EXPECT_EQ(stream.getErrorStatus(), QV_STATUS_SUCCESS);
  }
  // A failed seek leaves the position; a clone taken in the middle of the window starts where it stood.
  EXPECT_EQ(stream.seek(-1, QV_SEEK_FROM_START), QV_STATUS_FAILURE);
  // The position is above 0 here, so adding this offset would overflow; the stream must refuse it
  // instead of wrapping to a negative target.
  EXPECT_EQ(stream.seek(INT64_MAX, QV_SEEK_FROM_CURRENT), QV_STATUS_FAILURE);
  EXPECT_EQ(stream.tell(), position);
  ASSERT_EQ(stream.seek(40, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  std::unique_ptr<QVIOStreamInf> copy(QVIOStreamUtils::cloneAtPosition(stream));
  ASSERT_NE(copy, nullptr);
  uint8_t byte = 0;
  ASSERT_EQ(copy->read(&byte, 1), 1u);
  EXPECT_EQ(byte, data[40]);
}

// What another writer changes is seen as the C library's stream would see it: bytes added at the end
// after a read met it, once the stream seeks; any byte, once the stream is closed and opened again.
TEST_F(FileStreamTest, SeesWhatAnotherWriterChangedAfterASeekOrAReopen) {
  writeFile(file("g"), "abc");
  QVIOFileStream stream;
  openStream(stream, "g", "rb");
  char got[8] = {};
  // Asking for eight bytes and getting three makes the stream meet the end before the file grows.
  ASSERT_EQ(stream.read(got, sizeof got), 3u);
  EXPECT_TRUE(stream.isAtEnd());
  std::ofstream(file("g"), std::ios::binary | std::ios::app) << "def";
  // The stream stands at 3 already, yet this seek may not be skipped as a move to nowhere: it has
  // to forget the end that was met, so that the next read asks the file again.
  ASSERT_EQ(stream.seek(3, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  ASSERT_EQ(stream.read(got, 3), 3u);
  EXPECT_EQ(std::string(got, 3), "def");
  // The new text has the same length as the old, so only dropping the window on close or open lets
  // the changed bytes be seen.
  writeFile(file("g"), "abcxyz");
  ASSERT_EQ(stream.close(), QV_STATUS_SUCCESS);
  ASSERT_EQ(stream.open(), QV_STATUS_SUCCESS);
  ASSERT_EQ(stream.seek(3, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  ASSERT_EQ(stream.read(got, 3), 3u);
  EXPECT_EQ(std::string(got, 3), "xyz");
}

// Seeks and reads that stay inside the window are served from memory: walking the file in small steps,
// now and then a little back, asks the system for each window once or twice, not for every read.
TEST_F(FileStreamTest, SmallReadsAndSeeksAskTheSystemOncePerWindow) {
  // syscr in this file counts the read calls the process has made. The result is -1 where the file
  // or the entry does not exist, and the test is then skipped.
  const auto readCalls = []() -> int64_t {
    std::ifstream io("/proc/self/io");
    std::string name;
    int64_t value;
    while (io >> name >> value)
      if (name == "syscr:") return value;
    return -1;
  };
  if (readCalls() < 0) GTEST_SKIP() << "the system does not count this process's read calls";
  const int64_t windows = 8, size = windows * QVIOFileStream::kReadAhead;
  const std::vector<uint8_t> data = pattern(size_t(size));
  std::ofstream(file("f"), std::ios::binary).write(reinterpret_cast<const char *>(data.data()), size);
  QVIOFileStream stream;
  openStream(stream, "f", "rb");
  const int64_t before = readCalls();
  uint8_t got[10];
  bool same = true;
  // A step of 37 with reads of 10 leaves gaps, so nearly every round is a short forward seek. Some
  // reads fall across a window's edge.
  for (int64_t at = 0; at + 10 <= size; at += 37) {
    ASSERT_EQ(stream.seek(at, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
    ASSERT_EQ(stream.read(got, 10), 10u);
    same = same && memcmp(got, data.data() + at, 10) == 0;
    // True on every fifth round, first at 185. The read has ended at 195, the seek goes back to
    // 165, and that is at - 20, where the comparison looks.
    if (at >= 20 && at % 5 == 0) {
      ASSERT_EQ(stream.seek(-30, QV_SEEK_FROM_CURRENT), QV_STATUS_SUCCESS);
      ASSERT_EQ(stream.read(got, 3), 3u);
      same = same && memcmp(got, data.data() + at - 20, 3) == 0;
    }
  }
  EXPECT_TRUE(same);
  // Reading the count takes a call or two of its own.
  EXPECT_LE(readCalls() - before, 2 * windows + 4);
}

// Random reads, writes and seeks of every origin, on a file a few windows long in every mode: each
// answer, position, end mark and error, and the file at the end, are those of the C library's stream.
TEST_F(FileStreamTest, AnswersAsTheCLibrarysStreamInEveryMode) {
  const uint32_t window = QVIOFileStream::kReadAhead;
  const std::vector<uint8_t> start = pattern(3 * window + 123);
  for (const char *mode : {"rb", "r+b", "w+b", "a+b", "wb"}) {
    SCOPED_TRACE(mode);
    // Both files start out the same; the modes beginning with w then empty them on opening.
    for (const char *name : {"ours", "theirs"})
      std::ofstream(file(name), std::ios::binary)
          .write(reinterpret_cast<const char *>(start.data()), std::streamsize(start.size()));
    QVIOFileStream ours;
    openStream(ours, "ours", mode);
    PlainFile theirs{fopen(file("theirs").c_str(), mode)};
    ASSERT_NE(theirs.file, nullptr);
    // The fixed seed makes each run draw the same numbers, so a failing step can be repeated.
    std::mt19937 random(7);
    const auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
    // The long counts lie just below, at and beyond the window. Kind 4 draws from all six and the
    // other reads from the first three, which keeps most reads inside the window.
    const uint32_t counts[] = {1, 7, 100, window - 1, window, 2 * window + 5};
    for (int step = 0; step < 3000; ++step) {
      // Of ten values, four seek, four read and two write, so direction changes are common.
      const uint32_t kind = pick(10);
      if (kind < 4) {
        const QVIOSeekOrigin origin = static_cast<QVIOSeekOrigin>(2 + pick(3));
        const int64_t near = origin == QV_SEEK_FROM_END       ? 0
                             : origin == QV_SEEK_FROM_CURRENT ? 0
                                                              : int64_t(pick(4)) * window;
        // Offsets fall around the place chosen: with near 0 they run from -100 to 99, or from a
        // window back in about one case of four. Some targets are therefore negative, and both
        // streams have to refuse the same ones.
        const int64_t offset = near + int64_t(pick(200)) - (pick(4) == 0 ? int64_t(window) : 100);
        ASSERT_EQ(ours.seek(offset, origin) == QV_STATUS_SUCCESS, theirs.seek(offset, origin)) << step;
      } else if (kind < 8) {
        const uint32_t count = counts[pick(kind == 4 ? 6 : 3)];
        std::vector<uint8_t> a(count), b(count);
        // Modes that cannot read go through here too. Both streams must then give 0 bytes and,
        // below, the same error state.
        const uint32_t n = ours.read(a.data(), count);
        ASSERT_EQ(n, theirs.read(b.data(), count)) << step;
        ASSERT_TRUE(std::equal(a.begin(), a.begin() + n, b.begin())) << step;
      } else {
        // About one write in four is longer than the window, the rest have 1 to 50 bytes.
        std::vector<uint8_t> bytes(pick(4) == 0 ? window + 7 : 1 + pick(50));
        for (uint8_t &byte : bytes) byte = uint8_t(random());
        ASSERT_EQ(ours.write(bytes.data(), uint32_t(bytes.size())), theirs.write(bytes.data(), uint32_t(bytes.size())))
            << step;
      }
      // Compared after each step, not just at the end, so the first difference names the step that
      // caused it.
      ASSERT_EQ(ours.tell(), ftello(theirs.file)) << step;
      ASSERT_EQ(ours.isAtEnd(), feof(theirs.file) != 0) << step;
      ASSERT_EQ(ours.getErrorStatus() != 0, theirs.error()) << step;
    }
    // Both streams have to be closed first, since bytes still held in their buffers would be
    // missing from the files.
    EXPECT_EQ(ours.close(), QV_STATUS_SUCCESS);
    fclose(theirs.file);
    EXPECT_TRUE(readFile(file("ours")) == readFile(file("theirs")));
  }
}

TEST_F(FileStreamTest, OpenHelpersAndSaveToFile) {
  EXPECT_EQ(QVIOStreamUtils::openForRead(QVFilePath(file("none").c_str())), nullptr);
  QVIOStreamInf *written = QVIOStreamUtils::openForWrite(file("w").c_str());
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(QVIOStreamUtils::printf(*written, "%s", "abc"), 3);
  // The pointer is passed by reference and set to null, so it cannot be used again by mistake.
  EXPECT_EQ(QVIOStreamUtils::closeAndDelete(written), QV_STATUS_SUCCESS);
  EXPECT_EQ(written, nullptr);
  QVIOStreamInf *appended = QVIOStreamUtils::openForAppend(QVFilePath(file("w").c_str()));
  ASSERT_NE(appended, nullptr);
  EXPECT_EQ(QVIOStreamUtils::printf(*appended, "%d", 42), 2);
  EXPECT_EQ(QVIOStreamUtils::closeAndDelete(appended), QV_STATUS_SUCCESS);
  EXPECT_EQ(readFile(file("w")), "abc42");

  std::unique_ptr<QVIODynamicMemStream> memory(QVIOStreamUtils::newMemoryStream());
  ASSERT_NE(memory, nullptr);
  const std::vector<uint8_t> data = pattern(100000);
  ASSERT_EQ(memory->write(data.data(), 100000), 100000u);
  // Saving must write the whole content, not just what follows the position, and put the stream
  // back at 1234.
  ASSERT_EQ(memory->seek(1234, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  ASSERT_EQ(QVIOStreamUtils::saveToFile(*memory, QVFilePath(file("saved").c_str())), QV_STATUS_SUCCESS);
  EXPECT_EQ(memory->tell(), 1234);
  const std::string saved = readFile(file("saved"));
  EXPECT_TRUE(saved.size() == data.size() && memcmp(saved.data(), data.data(), data.size()) == 0);

  QVIOFileStream reread;
  openStream(reread, "saved", "rb");
  EXPECT_EQ(QVIOStreamUtils::compareContents(reread, *memory), 0);
  // The folders are missing and are not created, so the file cannot be opened.
  EXPECT_EQ(QVIOStreamUtils::saveToFile(*memory, QVFilePath(file("no/such/folder").c_str())), QV_STATUS_FAILURE);
}

namespace {

// A memory stream holding the given bytes, open at its start.
std::unique_ptr<QVIODynamicMemStream> memoryWith(const std::vector<uint8_t> &bytes) {
  std::unique_ptr<QVIODynamicMemStream> stream(QVIOStreamUtils::newMemoryStream());
  // An empty vector may have a null data pointer, so nothing is written for it.
  if (!bytes.empty()) {
    EXPECT_EQ(stream->write(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
  }
  EXPECT_EQ(stream->seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  return stream;
}

}  // namespace

TEST(StreamCopy, CopiesUpToTheCountOrTheSourceEnd) {
  // INT64_MAX stands for "until the source ends". {100000, 70000} stops at the count with bytes
  // left in the source, while {0, 10} and {10, 0} copy nothing and still succeed.
  const struct {
    size_t length;
    uint64_t count;
  } cases[] = {
      {100000, INT64_MAX}, {65536, 65536}, {131072, INT64_MAX}, {131072, 131072}, {100000, 70000}, {0, 10}, {10, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " bytes, count " << c.count);
    const std::vector<uint8_t> data = pattern(c.length);
    auto source = memoryWith(data);
    SpyStream destination;
    EXPECT_EQ(QVIOStreamUtils::copyBytes(destination, *source, c.count), QV_STATUS_SUCCESS);
    const size_t copied = std::min<uint64_t>(c.length, c.count);
    EXPECT_EQ(destination.data(), std::vector<uint8_t>(data.begin(), data.begin() + copied));
  }
  auto source = memoryWith(pattern(70000));
  SpyStream destination;
  EXPECT_EQ(QVIOStreamUtils::copyAll(destination, *source), QV_STATUS_SUCCESS);
  EXPECT_EQ(destination.data(), pattern(70000));
}

TEST(StreamCopy, ShortTransfersFailOrRetry) {
  const std::vector<uint8_t> data = pattern(1000);
  {
    SCOPED_TRACE("interrupted once, then accepted");
    auto source = memoryWith(data);
    SpyStream destination;
    // The first write takes 300 of the 1000 bytes. With this status the copy offers the remaining
    // 700 again, and the bytes must arrive once and in order.
    destination.writeLimits = {300};
    destination.errorStatus = 4;
    EXPECT_EQ(QVIOStreamUtils::copyBytes(destination, *source, INT64_MAX), QV_STATUS_SUCCESS);
    EXPECT_EQ(destination.data(), data);
  }
  {
    SCOPED_TRACE("short write with no error status");
    auto source = memoryWith(data);
    SpyStream destination;
    destination.writeLimits = {300};
    // A short write with a success status gives no reason to try again, so the copy has to report
    // a failure itself.
    EXPECT_EQ(QVIOStreamUtils::copyBytes(destination, *source, INT64_MAX), QV_STATUS_FAILURE);
    // The list of limits is used up by now, so the same destination accepts a fresh copy in full.
    EXPECT_EQ(QVIOStreamUtils::copyAll(destination, *memoryWith(data)), QV_STATUS_SUCCESS);
  }
  {
    SCOPED_TRACE("a destination that never takes a byte but asks for retries");
    auto source = memoryWith(data);
    SpyStream destination;
    destination.writeLimits = std::vector<uint32_t>(1000, 0);
    destination.errorStatus = 11;
    EXPECT_EQ(QVIOStreamUtils::copyBytes(destination, *source, INT64_MAX), QV_STATUS_FAILURE);
    // The list would refuse a thousand writes. The copy has to give up long before that, or a
    // stuck destination would hold it forever.
    EXPECT_LT(destination.writes, 100);
  }
  {
    SCOPED_TRACE("a source that stops short of its end");
    auto source = memoryWith(data);
    // A closed source gives no bytes, and that may not be taken for a copy of an empty stream.
    source->close();
    SpyStream destination;
    EXPECT_EQ(QVIOStreamUtils::copyAll(destination, *source), QV_STATUS_FAILURE);
  }
}

TEST(StreamUtils, CompareContentsRestoresPositions) {
  const std::vector<uint8_t> data = pattern(140000);
  std::vector<uint8_t> changed = data;
  changed[70000] ^= 1;
  const std::vector<uint8_t> shorter(data.begin(), data.end() - 1);
  const struct {
    const std::vector<uint8_t> *other;
    QVStatusCode result;
  } cases[] = {{&data, 0}, {&changed, 1}, {&shorter, 1}};
  for (const auto &c : cases) {
    auto a = memoryWith(data);
    auto b = memoryWith(*c.other);
    // One stream stands at 17 and the other at 0, yet equal data must compare equal: the whole
    // contents count, and both positions are put back.
    ASSERT_EQ(a->seek(17, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
    EXPECT_EQ(QVIOStreamUtils::compareContents(*a, *b), c.result);
    EXPECT_EQ(a->tell(), 17);
    EXPECT_EQ(b->tell(), 0);
  }
  // Only the first two bytes are compared, so the difference in the third does not show.
  EXPECT_EQ(QVIOStreamUtils::compareBuffers("abc", "abd", 2), 0);
  EXPECT_EQ(QVIOStreamUtils::compareBuffers("abc", "abd", 3), 1);
}

TEST(StreamUtils, SizeCloneAndTell) {
  auto stream = memoryWith(pattern(500));
  ASSERT_EQ(stream->seek(123, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  EXPECT_EQ(QVIOStreamUtils::getSize(*stream), 500);
  EXPECT_EQ(stream->tell(), 123);

  // The clone takes over both the position and the open state: open at 123 here, and closed below
  // once the source is closed.
  std::unique_ptr<QVIOStreamInf> open(QVIOStreamUtils::cloneAtPosition(*stream));
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(open->isOpen());
  EXPECT_EQ(open->tell(), 123);
  stream->close();
  std::unique_ptr<QVIOStreamInf> closed(QVIOStreamUtils::cloneAtPosition(*stream));
  ASSERT_NE(closed, nullptr);
  EXPECT_FALSE(closed->isOpen());

  // The scripted stream fails its position query and answers clone with null, and both helpers
  // have to pass that on.
  SpyStream failing;
  failing.failTell = true;
  failing.open();
  EXPECT_EQ(QVIOStreamUtils::getSize(failing), -1);
  EXPECT_EQ(QVIOStreamUtils::cloneAtPosition(failing), nullptr);

  int64_t position = 0;
  QVIOStreamInf *none = nullptr;
  EXPECT_FALSE(QVIOStreamUtils::tellInto(none, position));
  QVIOStreamInf *some = open.get();
  EXPECT_TRUE(QVIOStreamUtils::tellInto(some, position));
  EXPECT_EQ(position, 123);
  // Closing a null pointer counts as success, so cleanup code needs no test of its own.
  EXPECT_EQ(QVIOStreamUtils::closeAndDelete(none), QV_STATUS_SUCCESS);
}

TEST(StreamPrintf, LongOutputsComeOutWhole) {
  const std::string long3000(3000, 'q');
  // 1023 characters and the terminating zero fill exactly 1024 bytes; together with the 3000
  // character case this covers output well beyond a small buffer.
  const std::string exact1023(1023, 'e');
  const struct {
    std::string expected;
    // printf takes a variable argument list, so each call with its arguments is wrapped in a
    // function the table can hold.
    std::function<int32_t(QVIOStreamInf &)> print;
  } cases[] = {
      {long3000 + "|-17|" + "end" + "|2.50",
       [&](QVIOStreamInf &s) {
         return QVIOStreamUtils::printf(s, "%s|%d|%s|%.2f", long3000.c_str(), -17, "end", 2.5);
       }},
      {exact1023, [&](QVIOStreamInf &s) { return QVIOStreamUtils::printf(s, "%s", exact1023.c_str()); }},
      {"short 7", [](QVIOStreamInf &s) { return QVIOStreamUtils::printf(s, "short %u", 7u); }},
      {"", [](QVIOStreamInf &s) { return QVIOStreamUtils::printf(s, "%s", ""); }},
  };
  for (const auto &c : cases) {
    SpyStream out;
    EXPECT_EQ(c.print(out), static_cast<int32_t>(c.expected.size()));
    EXPECT_EQ(std::string(out.data().begin(), out.data().end()), c.expected);
  }

  SpyStream out;
  // Text of this width is refused as a whole: the answer is -1 and nothing has been written, not
  // even a part.
  EXPECT_EQ(QVIOStreamUtils::printf(out, "%*s", 33554431, "x"), -1);
  EXPECT_EQ(out.writes, 0);
  // Two of three bytes are accepted, and a partial write is reported as -1, not as a count of 2.
  out.writeLimits = {2};
  EXPECT_EQ(QVIOStreamUtils::printf(out, "%s", "abc"), -1);
}
