// Allocation failures on the road of one MrSID read: every allocation of opening a file, and of its
// first scene, fails once in turn. Each failure must come out of the entry it happened under as a
// status (never as an exception of the runtime), and the reader must read the right pixels afterwards;
// a failure that carries its own status keeps it.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "MG3LosslessImage.h"
#include "MG3TestWriter.h"
#include "MrSIDLastError.h"
#include "MrSIDSamples.h"
#include "QVIOStreamUtils.h"
#include "QVUtilException.h"
#include "ReaderFixtures.h"
#include "mg3/container/MG3FileSimpleContainer.h"
#include "mg3/container/MG3FileSimpleImageSource.h"

namespace {

// The allocations still to succeed before one fails while counting; negative when none is to fail.
std::atomic<long> allocationsBeforeFailure{-1};
std::atomic<bool> counting{false};
std::atomic<long> counted{0};

bool failsNow() {
  if (!counting) return false;
  ++counted;
  long left = allocationsBeforeFailure.load();
  while (left >= 0 && !allocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {
  }
  return left == 0;
}

// A failed allocation leaves ENOMEM in errno, as malloc does, so that a call of the C library that met
// it can say so.
void *allocate(std::size_t size) {
  if (!failsNow()) return std::malloc(size ? size : 1);
  errno = ENOMEM;
  return nullptr;
}

}  // namespace

// Every form of new and delete over malloc and free, so that the sanitizer pairs them as it should.
void *operator new(std::size_t size) {
  void *memory = allocate(size);
  if (!memory) throw std::bad_alloc();
  return memory;
}
void *operator new[](std::size_t size) { return operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return allocate(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return allocate(size); }
// Not inlined: a compiler that sees free() where a new-expression's memory goes takes it for a mismatch.
__attribute__((noinline)) void operator delete(void *memory) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete[](void *memory) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete(void *memory, std::size_t) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete[](void *memory, std::size_t) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete(void *memory, const std::nothrow_t &) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete[](void *memory, const std::nothrow_t &) noexcept { std::free(memory); }

using namespace readertest;

namespace {

// Counts the allocations of what runs between its making and done(); with `failing` at or above 0 the
// allocation of that number (from 0) fails.
class Allocations {
 public:
  explicit Allocations(long failing = -1) {
    counted = 0;
    allocationsBeforeFailure = failing;
    counting = true;
  }
  ~Allocations() { done(); }
  long done() {
    counting = false;
    allocationsBeforeFailure = -1;
    return counted;
  }
};

// The status of an entry of the kit. A kit exception may pass the top stage's read (a strip window
// that cannot be allocated throws it for the host's guard); an exception of the runtime must not.
template <typename Entry>
QVStatusCode statusOf(Entry entry, long failing) {
  try {
    return entry();
  } catch (const QVUtilException &e) {
    return e.getStatus();
  } catch (const std::exception &e) {
    ADD_FAILURE() << "allocation " << failing << " left the kit as " << e.what();
    return QV_STATUS_FAILURE;
  }
}

// A scene read into a buffer made beforehand, so that only the kit's read allocates.
struct SceneRead {
  SceneRead(QVIImageStage &stage, const QVIScene &scene)
      : stage(stage),
        scene(scene),
        buffer(*stage.getPixelProps(), uint32_t(scene.getNumCols()), uint32_t(scene.getNumRows()), nullptr) {}
  QVStatusCode read() { return stage.readScene(scene, buffer); }
  Bytes pixels() {
    Bytes out(size_t(stage.getPixelProps()->getNumBytes()) * buffer.getNumCols() * buffer.getNumRows());
    void *destination = out.data();
    EXPECT_EQ(buffer.exportPixelInterleaved(destination), QV_STATUS_SUCCESS);
    return out;
  }
  QVIImageStage &stage;
  QVIScene scene;
  QVIRasterBuffer buffer;
};

void sweep(const std::string &name) {
  const QVFilePath path(name.c_str());
  OpenedReader reference(name);
  ASSERT_EQ(reference.status, QV_STATUS_SUCCESS);
  const Decoded expected = decodeLevel(*reference.reader, 0);
  ASSERT_EQ(expected.status, QV_STATUS_SUCCESS);
  const QVIScene scene(0, 0, expected.width, expected.height, 1.0);

  const auto open = [&](QVIRef<MrSIDImageReader> &reader) {
    reader.adopt(MrSIDImageReader::create());
    return reader ? reader->initialize(path, false, 1, 3) : QV_STATUS_OUT_OF_MEMORY;
  };
  long opening;
  {
    QVIRef<MrSIDImageReader> reader;
    Allocations all;
    open(reader);
    opening = all.done();
  }
  for (long failing = 0; failing < opening; ++failing) {
    QVIRef<MrSIDImageReader> reader;
    QVStatusCode status;
    {
      Allocations one(failing);
      status = statusOf([&] { return open(reader); }, failing);
    }
    // An allocation that the reader can do without leaves it whole; one it cannot is said as memory.
    if (status == QV_STATUS_SUCCESS) {
      EXPECT_EQ(decodeScene(*reader, scene), expected) << "allocation " << failing;
    } else {
      EXPECT_TRUE(MrSIDLastError::isOutOfMemory(status)) << "allocation " << failing << ": " << status;
    }
  }

  long reading;
  {
    OpenedReader opened(name);
    SceneRead first(*opened.reader, scene);
    Allocations all;
    first.read();
    reading = all.done();
  }
  for (long failing = 0; failing < reading; ++failing) {
    OpenedReader opened(name);
    ASSERT_EQ(opened.status, QV_STATUS_SUCCESS);
    SceneRead first(*opened.reader, scene);
    QVStatusCode status;
    {
      Allocations one(failing);
      status = statusOf([&] { return first.read(); }, failing);
    }
    if (status == QV_STATUS_SUCCESS) {
      EXPECT_EQ(first.pixels(), expected.pixels) << "allocation " << failing;
    } else {
      EXPECT_TRUE(MrSIDLastError::isOutOfMemory(status)) << "allocation " << failing << ": " << status;
    }
    EXPECT_EQ(decodeScene(*opened.reader, scene), expected) << "the read after allocation " << failing;
  }
}

}  // namespace

TEST(AllocationFailures, EachOneAnswersAStatusAndLeavesTheReaderWhole) {
  const struct {
    const char *name;
    Bytes bytes;
  } files[] = {
      {"generation 2, RGB", sidsamples::writeMG2Sample({24, 16, 3, 2, 0})},
      {"generation 3, RGB", mg3test::writeLosslessFile(sidsamples::mg3Sample(24, 16, 3, 8, 2))},
      {"a mosaic of both generations", sidsamples::mixedMosaicSample()},
  };
  TempFolder folder;
  for (const auto &file : files) {
    SCOPED_TRACE(file.name);
    sweep(writeFile(folder, "image.sid", file.bytes));
  }
}

// The image information that the source copies builds its level table in its constructor, which throws
// the kit's exception with QV_STATUS_OUT_OF_MEMORY when it cannot; the source answers that status, and
// QV_STATUS_MG3_OUT_OF_MEMORY for the allocations of its own.
TEST(AllocationFailures, TheImageSourceAnswersTheStatusThatAFailureCarries) {
  TempFolder folder;
  const std::string name =
      writeFile(folder, "image.sid", mg3test::writeLosslessFile(sidsamples::mg3Sample(8, 8, 1, 8, 1)));
  std::unique_ptr<QVIOStreamInf> stream(QVIOStreamUtils::openForRead(QVFilePath(name.c_str())));
  ASSERT_TRUE(stream);
  MG3FileSimpleContainer container(stream.get(), true);
  ASSERT_EQ(container.open(), QV_STATUS_SUCCESS);
  long sourcing;
  {
    MG3FileSimpleImageSource source(&container, 0);
    Allocations all;
    ASSERT_EQ(source.initialize(), QV_STATUS_SUCCESS);
    sourcing = all.done();
  }
  std::set<QVStatusCode> answers;
  for (long failing = 0; failing < sourcing; ++failing) {
    MG3FileSimpleImageSource source(&container, 0);
    QVStatusCode status;
    {
      Allocations one(failing);
      status = statusOf([&] { return source.initialize(); }, failing);
    }
    answers.insert(status);
    if (status == QV_STATUS_SUCCESS) {
      EXPECT_NE(source.getImageInfo(), nullptr) << "allocation " << failing;
    }
  }
  EXPECT_TRUE(answers.count(QV_STATUS_OUT_OF_MEMORY)) << "the copy's level table";
  answers.erase(QV_STATUS_SUCCESS);
  answers.erase(QV_STATUS_OUT_OF_MEMORY);
  answers.erase(QV_STATUS_MG3_OUT_OF_MEMORY);
  EXPECT_TRUE(answers.empty());
}
