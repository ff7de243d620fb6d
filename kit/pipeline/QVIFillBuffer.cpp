#include "QVIFillBuffer.h"

#include "QVICheckedSize.h"
#include "QVIPixel.h"
#include "QVUtilException.h"

#include <new>

namespace Quovane {

QVIFillBuffer::QVIFillBuffer(const QVIPixel& pixelProps)
{
    m_pixelProps = new (std::nothrow) QVIPixel(pixelProps);
    if (!m_pixelProps)
        throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
    m_numBands = m_pixelProps->getNumBands();
    const size_t slots = m_numBands ? m_numBands : 1;
    m_buffers = new (std::nothrow) QVIByteBuffer[slots];
    m_bandData = new (std::nothrow) void*[slots]();
    if (!m_buffers || !m_bandData) {
        delete[] m_buffers;
        delete[] m_bandData;
        delete m_pixelProps;
        throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
    }
}

QVIFillBuffer::~QVIFillBuffer()
{
    delete m_pixelProps;
    delete[] m_buffers;
    delete[] m_bandData;
}

bool QVIFillBuffer::resize(uint64_t pixelCount)
{
    bool complete = true;
    m_grew = false;
    for (uint16_t b = 0; b < m_numBands; ++b) {
        size_t bytes;
        const bool fits = checkedMul(size_t(pixelCount), m_pixelProps->getSample(b)->getNumBytes(), bytes);
        const bool got = fits && m_buffers[b].resize(uint32_t(bytes));
        m_grew = m_grew || m_buffers[b].grew();
        m_bandData[b] = m_buffers[b].getData();
        complete = complete && got;
    }
    return complete;
}

void QVIFillBuffer::fillBytes(uint8_t value)
{
    for (uint16_t b = 0; b < m_numBands; ++b)
        m_buffers[b].fillBytes(value);
}

}  // namespace Quovane
