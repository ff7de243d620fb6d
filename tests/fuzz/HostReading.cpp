#include "HostReading.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "FrameReport.h"
#include "JsonText.h"
#include "ResourceLibraryPath.h"
#include "ResourceStrings.h"
#include "RowReader.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/TestHooks.h"

namespace {

using namespace Velim;

// Enough to reach every reader a frame has; more only repeats them.
const int kFrames = 4;
const int kRows = 3;

// Takes the first rows and then stops the read, as a host that wants only the top of an image would.
// Every row it is given was answered as read, so no decode of the read may have failed before it.
class FirstRows : public RowSink {
 public:
  explicit FirstRows(FailedDecodes failedDecodes) : failedDecodes_(failedDecodes) {}
  bool begin(int, int, PixelLayout) override { return true; }
  bool row(const unsigned char *) override {
    if (failedDecodes_ && failedDecodes_() != 0) {
      std::fprintf(stderr, "row %d was delivered after a failed decode\n", rows_);
      std::abort();
    }
    return ++rows_ < kRows;
  }

 private:
  FailedDecodes failedDecodes_;
  int rows_ = 0;
};

void deliver(ReadImageFileFrameInterface &frame, const RowRequest &request, FailedDecodes failedDecodes) {
  if (failedDecodes) failedDecodes();
  FirstRows sink(failedDecodes);
  std::string error;
  readRows(frame, request, sink, error);
}

// A codec may decode a whole strip of rows before it delivers the first (the MrSID codec's strip holds up
// to 200 MB of rows), and a sub-sampled read may decode the whole image at its coarsest level; yet a few
// bytes of wavelet file can describe an image of a billion pixels. Beyond this many pixels only a small
// region is read, so that every input is judged in about the same time.
const int64_t kWholeReadPixels = int64_t{1} << 22;
const int kWindow = 64;

void readFrame(ReadImageFileFrameInterface &frame, int index, FailedDecodes failedDecodes) {
  jsonText(describeFrame(index, frame));
  int rows = 0, columns = 0;
  frame.getSize(rows, columns);
  if (rows <= 0 || columns <= 0) {
    deliver(frame, RowRequest(), failedDecodes);
    return;
  }
  RowRequest region;
  region.region = true;
  region.firstRow = rows / 2;
  region.firstColumn = columns / 4;
  if (int64_t{rows} * columns > kWholeReadPixels) {
    region.lastRow = std::min(rows - 1, region.firstRow + kWindow - 1);
    region.lastColumn = std::min(columns - 1, region.firstColumn + kWindow - 1);
    deliver(frame, region, failedDecodes);
    return;
  }
  deliver(frame, RowRequest(), failedDecodes);
  region.lastRow = rows - 1;
  region.lastColumn = columns - 1 - columns / 4;
  deliver(frame, region, failedDecodes);
  RowRequest subsampled;
  subsampled.subsample = true;
  subsampled.rows = (rows + 1) / 2;
  subsampled.columns = (columns + 2) / 3;
  deliver(frame, subsampled, failedDecodes);
}

}  // namespace

void useResourceLibrary(const std::string &name) {
  setenv("VELIM_BIN_DIR", VELIM_BIN_DIR, 0);
  setResourceDllPath(resourceLibraryPath(name).c_str());
}

void readAsTheHost(ImageFormatCodec &codec, FindFileInterface &finder, const std::string &path,
                   FailedDecodes failedDecodes) {
  const FileSpecifier file = FileSpecifier::fromUtf8(path);
  if (codec.identifyFile(file, &finder) != 0) return;
  std::unique_ptr<ReadImageFileInterface> readFile(codec.openReadFile(file, &finder));
  if (!readFile) return;
  const int frames = readFile->numFrames();
  for (int i = 0; i < frames && i < kFrames; ++i) {
    std::unique_ptr<ReadImageFileFrameInterface> frame(readFile->openFrame(i));
    if (frame) readFrame(*frame, i, failedDecodes);
  }
  // The host stand-in logs every coordinate-system query for the tests; a run must leave no memory behind.
  testing::clearCorrelationCSInfoCalls();
}
