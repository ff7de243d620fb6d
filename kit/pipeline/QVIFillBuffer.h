// Per-band scratch planes into which a tile is read before it is merged onto a strip; shared by every
// tile of a mosaic, so it grows to the largest tile read once and is then reused.
#pragma once

#include "QVIByteBuffer.h"

#include <cstddef>
#include <cstdint>

namespace Quovane {

class QVIPixel;

class QVIFillBuffer {
public:
    // Throws QVUtilException(8) when an allocation fails.
    explicit QVIFillBuffer(const QVIPixel& pixelProps);
    ~QVIFillBuffer();
    QVIFillBuffer(const QVIFillBuffer&) = delete;
    QVIFillBuffer& operator=(const QVIFillBuffer&) = delete;

    // Gives every band room for pixelCount samples; false unless every band got its block (also when the
    // byte size would exceed a block's 32-bit size).
    bool resize(uint64_t pixelCount);
    // The per-band planes, in the form a raster buffer borrows.
    void** getBandData() const { return m_bandData; }
    const QVIPixel& getPixelProps() const { return *m_pixelProps; }
    void fillBytes(uint8_t value);
    bool grew() const { return m_grew; }

private:
    QVIByteBuffer* m_buffers = nullptr;
    QVIPixel* m_pixelProps = nullptr;
    uint16_t m_numBands = 0;
    void** m_bandData = nullptr;
    bool m_grew = false;
};

}  // namespace Quovane
