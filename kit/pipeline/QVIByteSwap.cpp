#include "QVIByteSwap.h"

#include <cstring>

namespace Quovane {

namespace {

inline uint16_t reverse(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t reverse(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t reverse(uint64_t v) { return __builtin_bswap64(v); }

template <typename T>
void swapRows(void* data, uint32_t count, uint32_t rows, size_t rowBytes)
{
    uint8_t* row = static_cast<uint8_t*>(data);
    for (uint32_t r = 0; r < rows; ++r, row += rowBytes) {
        uint8_t* p = row;
        for (uint32_t i = 0; i < count; ++i, p += sizeof(T)) {
            T v;
            memcpy(&v, p, sizeof(T));
            v = reverse(v);
            memcpy(p, &v, sizeof(T));
        }
    }
}

}  // namespace

void byteSwap16(void* data, uint32_t count, uint32_t rows, size_t rowBytes)
{
    swapRows<uint16_t>(data, count, rows, rowBytes);
}

void byteSwap32(void* data, uint32_t count, uint32_t rows, size_t rowBytes)
{
    swapRows<uint32_t>(data, count, rows, rowBytes);
}

void byteSwap64(void* data, uint32_t count, uint32_t rows, size_t rowBytes)
{
    swapRows<uint64_t>(data, count, rows, rowBytes);
}

void byteSwapValue64(void* value) { swapRows<uint64_t>(value, 1, 1, 8); }

}  // namespace Quovane
