// Drives the wavelet pipe of one scene: takes the rows of a strip from the pipe in order, clamps them
// to the image's range and writes them, narrowed to the output type, straight into the band planes of
// the strip's raster buffer. With a pool of workers (the one current when the decoder is made) the
// workers write runs of rows while the pipe makes the next ones.
#pragma once

#include <cstdint>
#include <memory>

#include "QVIRasterBuffer.h"
#include "QVWorkerPool.h"
#include "mg3/container/MG3Rect.h"
#include "mg3/decode/DecodeBase.h"
#include "mg3/decode/RowWriteJob.h"
#include "mg3/transform/Pipe.h"

namespace Quovane {

class PipelinedWaveletDecoder {
 public:
  // With a pool of workers, rows go through kJobs row jobs of kRowsPerJob rows: enough to make a unit
  // of each band row worth a worker's while, few enough that the pipe keeps the workers fed.
  static constexpr uint32_t kRowsPerJob = 16;
  static constexpr int kJobs = 2;

  // The region (level pixels) of a level of levelWidth x levelHeight at decodeLevel, through `levels`
  // synthesis levels (0: the lowest band alone). The decode base is borrowed. QV_STATUS_MG3_BAD_REQUEST
  // when no pipe can be made (Pipe::accepts: a level narrower or lower than 3 samples, say), and
  // QV_STATUS_MG3_OUT_OF_MEMORY when out of memory; `out` is then null.
  static QVStatusCode create(const MG3Rect &region, uint8_t levels, int32_t levelHeight, int32_t levelWidth,
                             uint16_t bands, int32_t decodeLevel, DecodeBase *base,
                             std::unique_ptr<PipelinedWaveletDecoder> &out);
  PipelinedWaveletDecoder(const PipelinedWaveletDecoder &) = delete;
  PipelinedWaveletDecoder &operator=(const PipelinedWaveletDecoder &) = delete;

  // Values are clamped to [minimum, maximum] within the output type's own range; outputType is the MG3
  // sample-type code (5 to 8; any other fails each strip with QV_STATUS_MG3_NOT_IMPLEMENTED).
  void setOutputRange(int32_t minimum, int32_t maximum, int32_t outputType);
  // The rows of every band that the pipe delivers into; QV_STATUS_MG3_OUT_OF_MEMORY when out of memory.
  QVStatusCode allocateRows();
  // Starts the region's rows from its first.
  QVStatusCode begin();
  // Rows strip.y0..y1 of the region, following the rows decoded before, into the buffer's window.
  // QV_STATUS_MG3_BAD_REQUEST unless the window is the strip's size with the region's bands of
  // output-type samples.
  QVStatusCode decodeStrip(const MG3Rect &strip, QVIRasterBuffer &buffer);
  // Frees the rows.
  void release();

 private:
  PipelinedWaveletDecoder(const MG3Rect &region, uint16_t bands, DecodeBase *base, Pipe *pipe);
  // The strip's rows through the two row jobs in turn.
  QVStatusCode decodeSideBySide(const MG3Rect &strip, QVIRasterBuffer &buffer);

  MG3Rect region_;
  uint16_t bands_;
  DecodeBase *base_;
  std::unique_ptr<Pipe> pipe_;
  int32_t outputType_ = 0;
  int32_t low_ = 0, high_ = 0;
  bool rangeKnown_ = false;
  std::unique_ptr<int32_t[]> values_;
  std::unique_ptr<int32_t *[]> rows_;
  QVWorkerPool &pool_;
  std::unique_ptr<RowWriteJob[]> jobs_;
};

}  // namespace Quovane
