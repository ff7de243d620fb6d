#include "QVIByteBuffer.h"

#include <cstdlib>
#include <cstring>

namespace Quovane {

QVIByteBuffer::~QVIByteBuffer() { free(m_data); }

bool QVIByteBuffer::resize(uint32_t size)
{
    m_size = size;
    if (m_capacity >= size) {
        m_grew = false;
        return m_data != nullptr;
    }
    void* grown = realloc(m_data, size);
    m_grew = true;
    if (!grown) {
        free(m_data);
        m_data = nullptr;
        m_capacity = m_size = 0;
        return false;
    }
    m_data = grown;
    m_capacity = size;
    return true;
}

void QVIByteBuffer::fillBytes(uint8_t value)
{
    if (m_data)
        memset(m_data, value, m_size);
}

}  // namespace Quovane
