// The memory that MG3 subblocks decoded side by side take: what the workers are handed holds the planes
// a file stores, so a read on workers takes memory in step with the file and with the serial path.
#include <gtest/gtest.h>

#include <cstdint>

#include "HeapCount.h"
#include "MG3DecodeFixture.h"
#include "MG3ImageWriter.h"
#include "QVWorkerPool.h"

using namespace Quovane;
using namespace mg3test;

namespace {

// The most bytes in use beyond those before the file was opened, over a read of the whole image.
int64_t peakOfRead(const Bytes &file, QVWorkerPool &pool) {
  QVWorkerPool::Scope scope(pool);
  const int64_t start = heapcount::startPeak();
  MG3DecodeFixture f;
  EXPECT_EQ(f.open(file), QV_STATUS_SUCCESS);
  int32_t width = 0, height = 0;
  f.reader().getSizeAtMagnification(1.0, width, height);
  DecodedScene scene;
  EXPECT_EQ(f.read(MG3DecodeFixture::scene(0, 0, width, height, 0), scene), QV_STATUS_SUCCESS);
  return heapcount::peakSince(start);
}

}  // namespace

// What the workers are handed holds the planes a file stores, not a record for every plane of every band
// of every subblock: an image of 2000 bands in subblocks of 1 x 1 samples, none of them stored, decodes on
// workers in a few times the memory of the serial path (the strips decoded ahead, the records of each
// worker), where a record for each plane of each subblock of a strip took ten times as much.
TEST(MG3WorkerMemory, HoldsThePlanesAFileStores) {
  ImageHeader h;
  h.width = h.height = 32;
  h.levels = 1;
  h.subblockSize = 1;
  h.bands = 2000;
  h.colorSpace = 5;
  const Bytes file = writeBlankMG3File(h);
  // The pool of three hands every group out, however little work it holds.
  QVWorkerPool serialPool(1), side(3, 0);
  const int64_t serial = peakOfRead(file, serialPool), workers = peakOfRead(file, side);
  ASSERT_GT(serial, 0);
  EXPECT_LT(workers, 5 * serial) << workers << " bytes on the workers, " << serial << " on the serial path";
}
