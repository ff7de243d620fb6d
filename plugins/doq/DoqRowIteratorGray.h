// Rows of an 8-bit grey DOQ frame, one byte a pixel as in the file.
#pragma once

#include "DoqRowIterator.h"

class DoqRowIteratorGray : public DoqRowIterator {
 public:
  DoqRowIteratorGray(Velim::SeekableDataStreamInterface *stream, int rows, int columns, std::uint32_t headerLength)
      : DoqRowIterator(stream, rows, columns, headerLength, 1) {}

  int bytesPerRow() override { return frameColumns(); }
  // True when the region's part of the current row was read whole.
  bool readRow(Velim::RowBuffer &row) override;
};
