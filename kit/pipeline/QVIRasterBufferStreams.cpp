// The raster buffer's stream imports and exports.
#include "QVIRasterBuffer.h"

#include "QVIOStreamInf.h"

#include <cstdlib>

namespace Quovane {

namespace {

// A short transfer is a failure even when the stream itself reports no error.
QVStatusCode shortTransferStatus(QVIOStreamInf& stream)
{
    QVStatusCode status = stream.getErrorStatus();
    return status != QV_STATUS_SUCCESS ? status : QV_STATUS_FAILURE;
}

// A malloc'd block freed when the scope ends.
struct ScratchBlock {
    explicit ScratchBlock(size_t bytes) : data(malloc(bytes ? bytes : 1)) {}
    ~ScratchBlock() { free(data); }
    void* data;
};

}  // namespace

QVStatusCode QVIRasterBuffer::importBandSequentialFromStream(QVIOStreamInf& stream)
{
    return importFromStream(stream, false);
}

QVStatusCode QVIRasterBuffer::importPixelInterleavedFromStream(QVIOStreamInf& stream)
{
    return importFromStream(stream, true);
}

QVStatusCode QVIRasterBuffer::importFromStream(QVIOStreamInf& stream, bool interleaved)
{
    size_t bytes;
    if (!windowByteSize(bytes))
        return QV_STATUS_OUT_OF_MEMORY;
    ScratchBlock block(bytes);
    if (!block.data)
        return QV_STATUS_OUT_OF_MEMORY;
    if (stream.read(block.data, uint32_t(bytes)) != bytes)
        return shortTransferStatus(stream);
    return interleaved ? importPixelInterleaved(block.data) : importBandSequential(block.data);
}

QVStatusCode QVIRasterBuffer::exportBandSequentialToStream(QVIOStreamInf& stream)
{
    size_t bytes;
    if (!windowByteSize(bytes))
        return QV_STATUS_OUT_OF_MEMORY;
    ScratchBlock block(bytes);
    if (!block.data)
        return QV_STATUS_OUT_OF_MEMORY;
    QVStatusCode status = exportBandSequential(block.data);
    if (status != QV_STATUS_SUCCESS)
        return status;
    if (stream.write(block.data, uint32_t(bytes)) != bytes)
        return shortTransferStatus(stream);
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::exportPixelInterleavedToStream(QVIOStreamInf& stream)
{
    size_t bytes;
    if (!windowByteSize(bytes))
        return QV_STATUS_OUT_OF_MEMORY;
    const size_t rowBytes = size_t(m_pixelProps->getNumBytes()) * m_windowCols;
    ScratchBlock row(rowBytes);
    if (!row.data)
        return QV_STATUS_OUT_OF_MEMORY;
    const size_t* offsets = packedBandOffsets();
    for (uint32_t r = 0; r < m_windowRows; ++r) {
        transferInterleavedRows(static_cast<uint8_t*>(row.data), m_pixelProps->getNumBytes(), 0, offsets, false,
                                r, 1);
        if (stream.write(row.data, uint32_t(rowBytes)) != rowBytes)
            return shortTransferStatus(stream);
    }
    return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
