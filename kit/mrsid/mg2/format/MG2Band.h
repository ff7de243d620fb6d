// One band of one block of a subband: its Huffman table, quantisation factor and code blocks.
#pragma once

#include <cstdint>

#include "QVStatus.h"

namespace Quovane {

class MG2Band {
 public:
  virtual ~MG2Band() = default;

  virtual bool isEmpty() const = 0;
  // Sixteen counts: entry i is the number of codes of length i + 1.
  virtual const uint8_t *getCodeCounts() const = 0;
  virtual const uint8_t *getSymbols() const = 0;
  virtual float getQuantFactor(int32_t level) const = 0;
  virtual void getCodeBlockSize(uint32_t &width, uint32_t &height) const = 0;
  virtual uint32_t getCodeBlockCount() const = 0;
  // The bytes of code block i, without the two that follow it.
  virtual uint32_t getCodeBlockLength(uint32_t index) const = 0;
  // The first size bytes of the code block's bytes and the two that follow them (at most its length
  // + 2), valid until the subband's next read.
  virtual QVStatusCode readCodeBlock(uint32_t index, uint32_t size, const uint8_t *&data) = 0;
};

}  // namespace Quovane
