#include "QVIRasterBuffer.h"

#include "QVIByteSwap.h"
#include "QVICheckedSize.h"
#include "QVISampleFill.h"
#include "QVUtilException.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Quovane {

QVIRasterBuffer::QVIRasterBuffer(const QVIPixel& pixelProps, uint32_t cols, uint32_t rows, void** bandData)
{
    init(pixelProps, cols, rows, 0, 0, cols, rows, bandData);
}

QVIRasterBuffer::QVIRasterBuffer(const QVIPixel& pixelProps, uint32_t totalCols, uint32_t totalRows,
                                 uint32_t windowColOffset, uint32_t windowRowOffset, uint32_t windowCols,
                                 uint32_t windowRows, void** bandData)
{
    init(pixelProps, totalCols, totalRows, windowColOffset, windowRowOffset, windowCols, windowRows, bandData);
}

static void requireInside(uint32_t delta, uint32_t size, uint32_t parentSize)
{
    if (delta > parentSize || size > parentSize - delta)
        throw QVUtilException(QV_STATUS_BUFFER_WINDOW_FAILED);
}

QVIRasterBuffer::QVIRasterBuffer(const QVIRasterBuffer& parent, uint32_t colDelta, uint32_t rowDelta)
{
    requireInside(colDelta, 0, parent.m_windowCols);
    requireInside(rowDelta, 0, parent.m_windowRows);
    init(*parent.m_pixelProps, parent.m_totalCols, parent.m_totalRows, parent.m_windowColOffset + colDelta,
         parent.m_windowRowOffset + rowDelta, parent.m_windowCols - colDelta, parent.m_windowRows - rowDelta,
         parent.m_bandData);
}

QVIRasterBuffer::QVIRasterBuffer(const QVIRasterBuffer& parent, uint32_t colDelta, uint32_t rowDelta,
                                 uint32_t cols, uint32_t rows)
{
    requireInside(colDelta, cols, parent.m_windowCols);
    requireInside(rowDelta, rows, parent.m_windowRows);
    init(*parent.m_pixelProps, parent.m_totalCols, parent.m_totalRows, parent.m_windowColOffset + colDelta,
         parent.m_windowRowOffset + rowDelta, cols, rows, parent.m_bandData);
}

QVIRasterBuffer::~QVIRasterBuffer() { release(); }

void QVIRasterBuffer::release()
{
    if (m_ownsData && m_bandData) {
        for (uint16_t b = 0; b < m_numBands; ++b)
            free(m_bandData[b]);
        delete[] m_bandData;
    }
    m_bandData = nullptr;
    delete[] m_windowBandData;
    delete[] m_scratch;
    delete[] m_offsets;
    delete[] m_sampleSizes;
    delete m_pixelProps;
    m_windowBandData = nullptr;
    m_scratch = nullptr;
    m_offsets = nullptr;
    m_sampleSizes = nullptr;
    m_pixelProps = nullptr;
}

void QVIRasterBuffer::init(const QVIPixel& pixelProps, uint32_t totalCols, uint32_t totalRows,
                           uint32_t windowColOffset, uint32_t windowRowOffset, uint32_t windowCols,
                           uint32_t windowRows, void** bandData)
{
    requireInside(windowColOffset, windowCols, totalCols);
    requireInside(windowRowOffset, windowRows, totalRows);
    m_totalCols = totalCols;
    m_totalRows = totalRows;
    m_windowColOffset = windowColOffset;
    m_windowRowOffset = windowRowOffset;
    m_windowCols = windowCols;
    m_windowRows = windowRows;
    try {
        m_pixelProps = new (std::nothrow) QVIPixel(pixelProps);
        if (!m_pixelProps)
            throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
        m_numBands = m_pixelProps->getNumBands();
        m_sampleSizes = new (std::nothrow) uint32_t[m_numBands ? m_numBands : 1];
        m_windowBandData = new (std::nothrow) void*[m_numBands ? m_numBands : 1]();
        m_scratch = new (std::nothrow) void*[m_numBands ? m_numBands : 1]();
        m_offsets = new (std::nothrow) size_t[m_numBands ? m_numBands : 1]();
        if (!m_sampleSizes || !m_windowBandData || !m_scratch || !m_offsets)
            throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
        for (uint16_t b = 0; b < m_numBands; ++b)
            m_sampleSizes[b] = m_pixelProps->getSample(b)->getNumBytes();

        if (bandData) {
            m_bandData = bandData;
        } else {
            m_ownsData = true;
            m_bandData = new (std::nothrow) void*[m_numBands ? m_numBands : 1]();
            if (!m_bandData)
                throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
            for (uint16_t b = 0; b < m_numBands; ++b) {
                size_t bytes;
                if (!checkedMul(totalCols, totalRows, m_sampleSizes[b], bytes))
                    throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
                m_bandData[b] = calloc(bytes ? bytes : 1, 1);
                if (!m_bandData[b])
                    throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
            }
        }
        for (uint16_t b = 0; b < m_numBands; ++b)
            m_windowBandData[b] = getTotalSamplePtr(windowColOffset, windowRowOffset, b);
    } catch (...) {
        release();
        throw;
    }
}

bool QVIRasterBuffer::inWindow(uint32_t col, uint32_t row) const
{
    return col >= m_windowColOffset && col - m_windowColOffset < m_windowCols && row >= m_windowRowOffset &&
           row - m_windowRowOffset < m_windowRows;
}

void* QVIRasterBuffer::getTotalSamplePtr(uint32_t col, uint32_t row, uint16_t band) const
{
    return static_cast<uint8_t*>(m_bandData[band]) + (size_t(row) * m_totalCols + col) * m_sampleSizes[band];
}

void* QVIRasterBuffer::getWindowSamplePtr(uint32_t col, uint32_t row, uint16_t band) const
{
    return static_cast<uint8_t*>(m_windowBandData[band]) + (size_t(row) * m_totalCols + col) * m_sampleSizes[band];
}

uint8_t* QVIRasterBuffer::windowRow(uint16_t band, uint32_t row) const
{
    return static_cast<uint8_t*>(m_windowBandData[band]) + size_t(row) * getRowBytes(band);
}

QVStatusCode QVIRasterBuffer::copyFrom(const QVIRasterBuffer& source)
{
    QVStatusCode status = m_pixelProps->checkCompatibility(*source.m_pixelProps);
    if (status != QV_STATUS_SUCCESS)
        return status;
    for (uint16_t b = 0; b < m_numBands; ++b)
        copyBandFrom(b, source, b);
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::copyBandFrom(uint16_t band, const QVIRasterBuffer& source, uint16_t sourceBand)
{
    const uint32_t cols = m_windowCols < source.m_windowCols ? m_windowCols : source.m_windowCols;
    const uint32_t rows = m_windowRows < source.m_windowRows ? m_windowRows : source.m_windowRows;
    const size_t bytes = size_t(cols) * m_sampleSizes[band];
    for (uint32_t r = 0; r < rows; ++r)
        memmove(windowRow(band, r), source.windowRow(sourceBand, r), bytes);
    return QV_STATUS_SUCCESS;
}

namespace {

// One band of one row between the window (contiguous samples) and packed pixels (pixelStride apart).
template <typename T>
void transferBandRow(uint8_t* window, uint8_t* packed, uint32_t cols, size_t pixelStride, bool intoWindow)
{
    if (intoWindow) {
        for (uint32_t c = 0; c < cols; ++c, window += sizeof(T), packed += pixelStride)
            memcpy(window, packed, sizeof(T));
    } else {
        for (uint32_t c = 0; c < cols; ++c, window += sizeof(T), packed += pixelStride)
            memcpy(packed, window, sizeof(T));
    }
}

// Three bands of one sample size in one pass (RGB, the common case of every codec).
template <typename T>
void transferThreeBandRow(uint8_t* const* window, uint8_t* packed, uint32_t cols, size_t pixelStride,
                          const size_t* offsets, bool intoWindow)
{
    uint8_t* w0 = window[0];
    uint8_t* w1 = window[1];
    uint8_t* w2 = window[2];
    uint8_t* p0 = packed + offsets[0];
    uint8_t* p1 = packed + offsets[1];
    uint8_t* p2 = packed + offsets[2];
    if (intoWindow) {
        for (uint32_t c = 0; c < cols; ++c, w0 += sizeof(T), w1 += sizeof(T), w2 += sizeof(T),
                      p0 += pixelStride, p1 += pixelStride, p2 += pixelStride) {
            memcpy(w0, p0, sizeof(T));
            memcpy(w1, p1, sizeof(T));
            memcpy(w2, p2, sizeof(T));
        }
    } else {
        for (uint32_t c = 0; c < cols; ++c, w0 += sizeof(T), w1 += sizeof(T), w2 += sizeof(T),
                      p0 += pixelStride, p1 += pixelStride, p2 += pixelStride) {
            memcpy(p0, w0, sizeof(T));
            memcpy(p1, w1, sizeof(T));
            memcpy(p2, w2, sizeof(T));
        }
    }
}

void transferBandRowOfSize(uint32_t size, uint8_t* window, uint8_t* packed, uint32_t cols, size_t pixelStride,
                           bool intoWindow)
{
    switch (size) {
    case 1: transferBandRow<uint8_t>(window, packed, cols, pixelStride, intoWindow); break;
    case 2: transferBandRow<uint16_t>(window, packed, cols, pixelStride, intoWindow); break;
    case 4: transferBandRow<uint32_t>(window, packed, cols, pixelStride, intoWindow); break;
    case 8: transferBandRow<uint64_t>(window, packed, cols, pixelStride, intoWindow); break;
    default:
        for (uint32_t c = 0; c < cols; ++c, window += size, packed += pixelStride)
            memcpy(intoWindow ? window : packed, intoWindow ? packed : window, size);
    }
}

}  // namespace

const size_t* QVIRasterBuffer::packedBandOffsets() const
{
    size_t offset = 0;
    for (uint16_t b = 0; b < m_numBands; ++b) {
        m_offsets[b] = offset;
        offset += m_sampleSizes[b];
    }
    return m_offsets;
}

void QVIRasterBuffer::transferInterleaved(uint8_t* base, size_t pixelStride, size_t rowStride,
                                          const size_t* bandOffsets, bool intoWindow) const
{
    transferInterleavedRows(base, pixelStride, rowStride, bandOffsets, intoWindow, 0, m_windowRows);
}

void QVIRasterBuffer::transferInterleavedRows(uint8_t* base, size_t pixelStride, size_t rowStride,
                                              const size_t* bandOffsets, bool intoWindow, uint32_t firstRow,
                                              uint32_t numRows) const
{
    const bool threeUniform = m_numBands == 3 && m_sampleSizes[0] == m_sampleSizes[1] &&
                              m_sampleSizes[0] == m_sampleSizes[2];
    uint8_t* rows[3];
    for (uint32_t r = firstRow; r < firstRow + numRows; ++r) {
        uint8_t* packed = base + size_t(r - firstRow) * rowStride;
        if (threeUniform && (m_sampleSizes[0] == 1 || m_sampleSizes[0] == 2)) {
            for (uint16_t b = 0; b < 3; ++b)
                rows[b] = windowRow(b, r);
            if (m_sampleSizes[0] == 1)
                transferThreeBandRow<uint8_t>(rows, packed, m_windowCols, pixelStride, bandOffsets, intoWindow);
            else
                transferThreeBandRow<uint16_t>(rows, packed, m_windowCols, pixelStride, bandOffsets, intoWindow);
            continue;
        }
        for (uint16_t b = 0; b < m_numBands; ++b) {
            if (pixelStride == m_sampleSizes[b]) {
                const size_t bytes = size_t(m_windowCols) * m_sampleSizes[b];
                if (intoWindow)
                    memcpy(windowRow(b, r), packed + bandOffsets[b], bytes);
                else
                    memcpy(packed + bandOffsets[b], windowRow(b, r), bytes);
            } else {
                transferBandRowOfSize(m_sampleSizes[b], windowRow(b, r), packed + bandOffsets[b], m_windowCols,
                                      pixelStride, intoWindow);
            }
        }
    }
}

bool QVIRasterBuffer::windowByteSize(size_t& bytes) const
{
    return checkedMul(m_pixelProps->getNumBytes(), m_windowCols, m_windowRows, bytes);
}

QVStatusCode QVIRasterBuffer::importPixelInterleaved(const void* source)
{
    const size_t pixelBytes = m_pixelProps->getNumBytes();
    transferInterleaved(static_cast<uint8_t*>(const_cast<void*>(source)), pixelBytes,
                        pixelBytes * m_windowCols, packedBandOffsets(), true);
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::importBands(const void* const* sources)
{
    for (uint16_t b = 0; b < m_numBands; ++b) {
        const size_t bytes = size_t(m_windowCols) * m_sampleSizes[b];
        const uint8_t* src = static_cast<const uint8_t*>(sources[b]);
        for (uint32_t r = 0; r < m_windowRows; ++r, src += bytes)
            memcpy(windowRow(b, r), src, bytes);
    }
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::importBandSequential(const void* source)
{
    const uint8_t* start = static_cast<const uint8_t*>(source);
    for (uint16_t b = 0; b < m_numBands; ++b) {
        m_scratch[b] = const_cast<uint8_t*>(start);
        start += getWindowSize() * m_sampleSizes[b];
    }
    return importBands(m_scratch);
}

QVStatusCode QVIRasterBuffer::exportPixelInterleaved(void*& destination)
{
    size_t bytes;
    if (!windowByteSize(bytes))
        return QV_STATUS_OUT_OF_MEMORY;
    const bool allocated = !destination;
    if (allocated) {
        destination = malloc(bytes ? bytes : 1);
        if (!destination)
            return QV_STATUS_OUT_OF_MEMORY;
    }
    const uint32_t size0 = m_numBands ? m_sampleSizes[0] : 1;
    if (size0 != 1 && size0 != 2 && size0 != 4) {
        // The caller gets nothing back that it would have to free on a failure.
        if (allocated) {
            free(destination);
            destination = nullptr;
        }
        return QV_STATUS_UNSUPPORTED_DATATYPE;
    }
    const size_t pixelBytes = m_pixelProps->getNumBytes();
    transferInterleaved(static_cast<uint8_t*>(destination), pixelBytes, pixelBytes * m_windowCols,
                        packedBandOffsets(), false);
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::exportWithStrides(void* destination, size_t pixelStride, size_t rowStride,
                                                size_t bandStride)
{
    for (uint16_t b = 0; b < m_numBands; ++b)
        m_offsets[b] = b * bandStride;
    transferInterleaved(static_cast<uint8_t*>(destination), pixelStride, rowStride, m_offsets, false);
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::exportBands(void**& destinations)
{
    if (!destinations) {
        void** allocated = static_cast<void**>(calloc(m_numBands ? m_numBands : 1, sizeof(void*)));
        if (!allocated)
            return QV_STATUS_OUT_OF_MEMORY;
        for (uint16_t b = 0; b < m_numBands; ++b) {
            size_t bytes;
            if (!checkedMul(m_windowCols, m_windowRows, m_sampleSizes[b], bytes) ||
                !(allocated[b] = malloc(bytes ? bytes : 1))) {
                for (uint16_t k = 0; k < b; ++k)
                    free(allocated[k]);
                free(allocated);
                return QV_STATUS_OUT_OF_MEMORY;
            }
        }
        destinations = allocated;
    }
    for (uint16_t b = 0; b < m_numBands; ++b) {
        const size_t bytes = size_t(m_windowCols) * m_sampleSizes[b];
        uint8_t* dst = static_cast<uint8_t*>(destinations[b]);
        for (uint32_t r = 0; r < m_windowRows; ++r, dst += bytes)
            memcpy(dst, windowRow(b, r), bytes);
    }
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::exportBandSequential(void*& block)
{
    size_t bytes;
    if (!windowByteSize(bytes))
        return QV_STATUS_OUT_OF_MEMORY;
    if (!block) {
        block = malloc(bytes ? bytes : 1);
        if (!block)
            return QV_STATUS_OUT_OF_MEMORY;
    }
    uint8_t* start = static_cast<uint8_t*>(block);
    for (uint16_t b = 0; b < m_numBands; ++b) {
        m_scratch[b] = start;
        start += getWindowSize() * m_sampleSizes[b];
    }
    return exportBands(m_scratch);
}

void QVIRasterBuffer::clearWindow()
{
    for (uint16_t b = 0; b < m_numBands; ++b)
        for (uint32_t r = 0; r < m_windowRows; ++r)
            memset(windowRow(b, r), 0, size_t(m_windowCols) * m_sampleSizes[b]);
}

QVStatusCode QVIRasterBuffer::fillBandArea(uint16_t band, uint32_t cols, uint32_t rows, const void* value)
{
    if (cols > m_windowCols)
        cols = m_windowCols;
    if (rows > m_windowRows)
        rows = m_windowRows;
    const uint32_t size = m_sampleSizes[band];
    if (size != 1 && size != 2 && size != 4 && size != 8)
        return QV_STATUS_UNSUPPORTED_DATATYPE;
    for (uint32_t r = 0; r < rows; ++r)
        fillSamples(windowRow(band, r), cols, value, size);
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::fill(const QVIPixel& pixel)
{
    // A pixel with fewer bands than the buffer would be read past its end.
    if (pixel.getNumBands() < m_numBands)
        return QV_STATUS_BAND_COUNT_MISMATCH;
    for (uint16_t b = 0; b < m_numBands; ++b) {
        QVStatusCode status = fillBandArea(b, m_windowCols, m_windowRows, pixel.getSampleValueAddr(b));
        if (status != QV_STATUS_SUCCESS)
            return status;
    }
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::byteSwap()
{
    for (uint16_t b = 0; b < m_numBands; ++b) {
        switch (m_sampleSizes[b]) {
        case 2: byteSwap16(m_windowBandData[b], m_windowCols, m_windowRows, getRowBytes(b)); break;
        case 4: byteSwap32(m_windowBandData[b], m_windowCols, m_windowRows, getRowBytes(b)); break;
        case 8: byteSwap64(m_windowBandData[b], m_windowCols, m_windowRows, getRowBytes(b)); break;
        default: return QV_STATUS_UNSUPPORTED_DATATYPE;
        }
    }
    return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
