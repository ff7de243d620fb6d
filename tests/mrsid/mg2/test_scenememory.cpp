// What a generation-2 read keeps between scenes: the planes of a scene that stops above the level's
// last row serve the scene below it (and a column window beside it), which then takes less fresh
// memory; a scene that ends on the last row, or one at another level, leaves nothing behind. The pixels
// are those of a read that kept nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "HeapCount.h"
#include "MG2Fixtures.h"
#include "QVWorkerPool.h"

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
  const int64_t before = heapcount::taken.load();
  {
    const Decoded decoded = decodeScene(*open.reader, scene, QVI_SAMPLE_UINT8, 16);
    run.taken = heapcount::taken.load() - before;
    run.status = decoded.status;
    const uint32_t x0 = uint32_t(scene.getCol()), y0 = uint32_t(scene.getRow());
    for (uint32_t b = 0; b < decoded.bands && decoded.status == QV_STATUS_SUCCESS; ++b)
      for (uint32_t y = 0; y < decoded.height; ++y)
        for (uint32_t x = 0; x < decoded.width; ++x)
          EXPECT_EQ(decoded.at(x, y, b), whole.at(x0 + x, y0 + y, b)) << "band " << b << " at " << x << "," << y;
  }
  run.kept = heapcount::live.load() - baseline;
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
  const int64_t baseline = heapcount::live.load();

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
