// Rows of a pixel-interleaved RGB DOQ frame, delivered as 4-byte pixels: red, green, blue and 255.
#pragma once

#include <vector>

#include "DoqRowIterator.h"

class DoqRowIteratorRgbPixelInterleaved : public DoqRowIterator {
 public:
  DoqRowIteratorRgbPixelInterleaved(Velim::SeekableDataStreamInterface *stream, int rows, int columns,
                                    std::uint32_t headerLength)
      : DoqRowIterator(stream, rows, columns, headerLength, 3) {}

  int bytesPerRow() override { return 4 * frameColumns(); }
  // Nothing before beginRows. Only the pixels the file delivered whole are written; true when the
  // region's part of the row was read whole.
  bool readRow(Velim::RowBuffer &row) override;
  bool beginRows() override;
  void endRows() override;

 private:
  bool begun_ = false;
  std::vector<unsigned char> fileRow_;  // the region's part of one row as in the file
};
