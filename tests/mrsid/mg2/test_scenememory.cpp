// What a generation-2 read keeps between scenes: the planes of a scene that stops above the level's
// last row serve the scene below it (and a column window beside it), which then takes less fresh
// memory; a scene that ends on the last row, or one at another level, leaves nothing behind. The pixels
// are those of a read that kept nothing.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "MG2Fixtures.h"
#include "QVWorkerPool.h"

namespace {

std::atomic<int64_t> live{0};
std::atomic<int64_t> allocated{0};

void *noted(void *p) {
  if (p != nullptr) {
    const int64_t size = int64_t(malloc_usable_size(p));
    live += size;
    allocated += size;
  }
  return p;
}

}  // namespace

// Every form of new and delete over malloc and free, counting the bytes in use and those ever taken.
void *operator new(std::size_t size) {
  void *p = noted(std::malloc(size ? size : 1));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void *operator new[](std::size_t size) { return operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return noted(std::malloc(size ? size : 1)); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return noted(std::malloc(size ? size : 1)); }
void operator delete(void *p) noexcept {
  if (p == nullptr) return;
  live -= int64_t(malloc_usable_size(p));
  std::free(p);
}
void operator delete[](void *p) noexcept { operator delete(p); }
void operator delete(void *p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void *p, std::size_t) noexcept { operator delete(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { operator delete(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { operator delete(p); }

using namespace Quovane;
using namespace MG2Test;

namespace {

struct SceneRun {
  QVStatusCode status = QV_STATUS_FAILURE;
  // Bytes taken during the scene, and those the reader still holds after it, beyond the baseline.
  int64_t taken = 0;
  int64_t kept = 0;
};

// Reads the scene and checks its pixels against the whole image at that level; what the test held of
// the pixels is gone before the reader's holding is counted.
SceneRun read(OpenImage &open, const QVIScene &scene, const Decoded &whole, int64_t baseline) {
  SceneRun run;
  const int64_t before = allocated.load();
  {
    const Decoded decoded = decodeScene(*open.reader, scene, QVI_SAMPLE_UINT8, 16);
    run.taken = allocated.load() - before;
    run.status = decoded.status;
    const uint32_t x0 = uint32_t(scene.getCol()), y0 = uint32_t(scene.getRow());
    for (uint32_t b = 0; b < decoded.bands && decoded.status == QV_STATUS_SUCCESS; ++b)
      for (uint32_t y = 0; y < decoded.height; ++y)
        for (uint32_t x = 0; x < decoded.width; ++x)
          EXPECT_EQ(decoded.at(x, y, b), whole.at(x0 + x, y0 + y, b)) << "band " << b << " at " << x << "," << y;
  }
  run.kept = live.load() - baseline;
  return run;
}

}  // namespace

TEST(MG2SceneMemory, AScenePassesItsPlanesToTheNextAndTheLastRowLeavesNone) {
  QVWorkerPool serial(1);
  QVWorkerPool::Scope scope(serial);
  const std::vector<uint8_t> bytes = writeMG2Image(randomImage(192, 160, 3, 11), options(2));
  OpenImage open(bytes);
  ASSERT_EQ(open.status, QV_STATUS_SUCCESS);
  // Whole reads first, so that what the reader keeps for itself is in the baseline.
  const Decoded whole = decodeScene(*open.reader, QVIScene(0, 0, 192, 160, 1.0), QVI_SAMPLE_UINT8, 16);
  const Decoded half = decodeScene(*open.reader, QVIScene(0, 0, 96, 80, 0.5), QVI_SAMPLE_UINT8, 16);
  ASSERT_EQ(whole.status, QV_STATUS_SUCCESS);
  ASSERT_EQ(half.status, QV_STATUS_SUCCESS);
  const int64_t baseline = live.load();

  const SceneRun top = read(open, QVIScene(0, 0, 96, 80, 1.0), whole, baseline);
  const SceneRun right = read(open, QVIScene(96, 0, 96, 80, 1.0), whole, baseline);
  const SceneRun bottom = read(open, QVIScene(96, 80, 96, 80, 1.0), whole, baseline);
  for (const SceneRun *run : {&top, &right, &bottom}) EXPECT_EQ(run->status, QV_STATUS_SUCCESS);
  EXPECT_GT(top.kept, 0);
  EXPECT_GT(right.kept, 0);
  // The window beside and the strip below find their planes kept.
  EXPECT_LT(right.taken, top.taken / 2);
  EXPECT_LT(bottom.taken, top.taken / 2);
  EXPECT_EQ(bottom.kept, 0);

  // A scene at another level starts afresh and, ending on that level's last row, keeps nothing.
  EXPECT_GT(read(open, QVIScene(0, 0, 96, 40, 1.0), whole, baseline).kept, 0);
  const SceneRun reduced = read(open, QVIScene(0, 0, 96, 80, 0.5), half, baseline);
  EXPECT_EQ(reduced.status, QV_STATUS_SUCCESS);
  EXPECT_EQ(reduced.kept, 0);
}
