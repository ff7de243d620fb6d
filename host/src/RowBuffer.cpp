/*
 * A zero-filled block of bytes, empty when the requested size is negative.
 */
#include "velimcore/RowBuffer.h"

#include <algorithm>

namespace Velim {

RowBuffer::RowBuffer(int bytes) : bytes_(static_cast<size_t>(std::max(bytes, 0)), 0) {}

RowBuffer::~RowBuffer() = default;

void RowBuffer::fill(unsigned char value) { std::fill(bytes_.begin(), bytes_.end(), value); }

}  // namespace Velim
