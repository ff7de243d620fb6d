// The raster buffer's stream imports and exports.
#include "QVIRasterBuffer.h"

#include "QVIOStreamInf.h"

#include <cstdlib>

namespace Quovane {

namespace {

// A short transfer is a failure even when the stream itself reports no error.
QVStatusCode shortTransferStatus(QVIOStreamInf &stream) {
  QVStatusCode status = stream.getErrorStatus();
  return status != QV_STATUS_SUCCESS ? status : QV_STATUS_FAILURE;
}

// A malloc'd block freed when the scope ends.
struct ScratchBlock {
  ~ScratchBlock() { free(data); }
  // False when the size is not known (an overflow) or the block cannot be had.
  bool allocate(bool sized, size_t size) {
    data = sized ? malloc(size ? size : 1) : nullptr;
    return data != nullptr;
  }
  void *data = nullptr;
};

}  // namespace

QVStatusCode QVIRasterBuffer::importBandSequentialFromStream(QVIOStreamInf &stream) {
  return importFromStream(stream, false);
}

QVStatusCode QVIRasterBuffer::importPixelInterleavedFromStream(QVIOStreamInf &stream) {
  return importFromStream(stream, true);
}

QVStatusCode QVIRasterBuffer::importFromStream(QVIOStreamInf &stream, bool interleaved) {
  size_t bytes = 0;
  const bool sized = windowByteSize(bytes);
  ScratchBlock block;
  if (!block.allocate(sized, bytes)) return QV_STATUS_OUT_OF_MEMORY;
  if (stream.read(block.data, uint32_t(bytes)) != bytes) return shortTransferStatus(stream);
  return interleaved ? importPixelInterleaved(block.data) : importBandSequential(block.data);
}

QVStatusCode QVIRasterBuffer::exportBandSequentialToStream(QVIOStreamInf &stream) {
  size_t bytes = 0;
  const bool sized = windowByteSize(bytes);
  ScratchBlock block;
  if (!block.allocate(sized, bytes)) return QV_STATUS_OUT_OF_MEMORY;
  QVStatusCode status = exportBandSequential(block.data);
  if (status != QV_STATUS_SUCCESS) return status;
  if (stream.write(block.data, uint32_t(bytes)) != bytes) return shortTransferStatus(stream);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::exportPixelInterleavedToStream(QVIOStreamInf &stream) {
  size_t bytes = 0;
  const bool sized = windowByteSize(bytes);
  const size_t rowBytes = size_t(pixelProps_->getNumBytes()) * windowCols_;
  ScratchBlock row;
  if (!row.allocate(sized, rowBytes)) return QV_STATUS_OUT_OF_MEMORY;
  const size_t *offsets = packedBandOffsets();
  for (uint32_t r = 0; r < windowRows_; ++r) {
    transferInterleavedRows(static_cast<uint8_t *>(row.data), pixelProps_->getNumBytes(), 0, offsets, false, r, 1);
    if (stream.write(row.data, uint32_t(rowBytes)) != rowBytes) return shortTransferStatus(stream);
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
