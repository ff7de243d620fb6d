// Delivers the rows of a sub-region of a DOQ frame straight from the file: rows follow the header
// without gaps, each `stride` bytes long. The subclasses say how many file bytes a pixel has and how a
// pixel is delivered.
#pragma once

#include <cstdint>

#include "velimcore/SeekableDataStreamInterface.h"
#include "velimcore/SubRegionRowIteratorInterface.h"

class DoqRowIterator : public Velim::SubRegionRowIteratorInterface {
 public:
  bool nextRow() override;
  int numRows() override;
  int numColumns() override;
  bool beginRows() override;
  void endRows() override {}
  void setFullRegion() override;
  void setRegionStart(int row, int column) override;
  void getRegionStart(int &row, int &column) override;
  void setRegionEnd(int row, int column) override;
  void getRegionEnd(int &row, int &column) override;

 protected:
  // `rows` and `columns` are above 0 and `columns` x `bytesPerPixel` fits an int (the frame checks).
  DoqRowIterator(Velim::SeekableDataStreamInterface *stream, int rows, int columns, std::uint32_t headerLength,
                 int bytesPerPixel);

  int frameColumns() const { return columns_; }
  // File bytes of the region's part of one row; 0 for an empty region.
  int readLength() const;
  // Reads the region's part of the current row, at most readLength() bytes, into `destination`.
  // Answers the bytes delivered: 0 when the current row lies outside the frame or the stream could
  // not be moved to the row.
  int readCurrentRow(unsigned char *destination);

 private:
  static int clamp(int value, int limit);

  Velim::SeekableDataStreamInterface *stream_;
  int rows_, columns_;
  std::uint32_t headerLength_;
  int bytesPerPixel_;
  int startRow_ = 0, startColumn_ = 0, endRow_, endColumn_;
  int currentRow_ = 0;
};
