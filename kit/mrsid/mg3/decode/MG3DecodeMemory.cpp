#include "mg3/decode/MG3DecodeMemory.h"

#include "mg3/decode/PipelinedWaveletDecoder.h"

#include <algorithm>

namespace Quovane {

namespace {

// Each synthesis level's windows reach a few columns beyond the ones it delivers.
constexpr int64_t kMarginColumnsPerLevel = 8;
// Rows of each band that a pipe segment keeps: the low, high, even, odd and output rows of a level.
constexpr double kPipeRowsPerLevel = 7.0;

}  // namespace

double mg3DecodeBytes(const MG3ImageInfo &info, int64_t columns, uint32_t threads) {
  const bool parallel = threads > 1;
  // A subblock is clipped to its subband, and no subband is larger than the image: a side the file
  // claims beyond the image holds nothing and costs nothing.
  const double side = info.getSubblockSize();
  const double rows = std::min(side, double(info.getHeight()));
  const double block = rows * std::min(side, double(info.getWidth()));
  const double width = double(columns) + kMarginColumnsPerLevel * (int64_t(info.getLevels()) + 1);
  // The windows of the four subbands of a level are each about half as wide as the level's own, and
  // the levels halve: the cache holds about four decoded widths of one subblock row, and the pipe's
  // levels together about two widths of its rows. Workers decode each subband's next strip beside the
  // one the pipe reads, and the row jobs hold their rows besides the pipe's.
  const double cachePerColumn = (parallel ? 8.0 : 4.0) * rows;
  const double pipePerColumn =
      2.0 * kPipeRowsPerLevel + 1.0 +
      (parallel ? double(PipelinedWaveletDecoder::kJobs) * PipelinedWaveletDecoder::kRowsPerJob : 0.0);
  const double values = width * (cachePerColumn + pipePerColumn) + double(threads) * block;
  return values * info.getBands() * sizeof(int32_t);
}

}  // namespace Quovane
