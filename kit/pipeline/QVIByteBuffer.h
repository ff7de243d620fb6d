// One growable block of bytes on the C heap; it only reallocates when asked for more than it holds.
#pragma once

#include <cstdint>

namespace Quovane {

class QVIByteBuffer {
public:
    QVIByteBuffer() = default;
    explicit QVIByteBuffer(uint32_t size) { resize(size); }
    ~QVIByteBuffer();
    QVIByteBuffer(const QVIByteBuffer&) = delete;
    QVIByteBuffer& operator=(const QVIByteBuffer&) = delete;

    // Sets the size, reallocating to exactly size bytes when the capacity is smaller (a failure frees the
    // block and leaves the buffer empty). True when a block exists afterwards.
    bool resize(uint32_t size);
    void* getData() const { return m_data; }
    uint32_t getSize() const { return m_size; }
    uint32_t getCapacity() const { return m_capacity; }
    // True when the last resize reallocated.
    bool grew() const { return m_grew; }
    void fillBytes(uint8_t value);

private:
    uint32_t m_capacity = 0;
    uint32_t m_size = 0;
    void* m_data = nullptr;
    bool m_grew = false;
};

}  // namespace Quovane
