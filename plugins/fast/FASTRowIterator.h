// Row iterators of a FAST band: a sub-region of the band (inclusive, row first) read row by row
// straight from the band file that the frame holds open.
#pragma once

#include "velimcore/SubRegionRowIteratorInterface.h"

class LumenoStreamIo;

class FASTRowIterator : public Velim::SubRegionRowIteratorInterface {
 public:
  // Covers the whole frame.
  FASTRowIterator(LumenoStreamIo *bandStream, int rows, int columns, int rowBytes);
  ~FASTRowIterator() override;

  int bytesPerRow() override;
  bool nextRow() override;
  int numRows() override;
  int numColumns() override;
  bool beginRows() override;
  void endRows() override;
  void setFullRegion() override;
  void setRegionStart(int row, int column) override;
  void getRegionStart(int &row, int &column) override;
  void setRegionEnd(int row, int column) override;
  void getRegionEnd(int &row, int &column) override;

 protected:
  void clampIntoFrame(int &row, int &column) const;

  int startColumn_, startRow_, endColumn_, endRow_;
  int columnsToRead_;
  int currentRow_;
  int rows_, columns_, rowBytes_;
  LumenoStreamIo *bandStream_;
};

// Raw 8-bit rows.
class FASTRowIterator_8_8 : public FASTRowIterator {
 public:
  using FASTRowIterator::FASTRowIterator;
  ~FASTRowIterator_8_8() override;
  // Also fixes the columns each row delivers.
  bool beginRows() override;
  // Fills what the band file holds of the current row's region; false when the file does not hold all
  // of it (the rest of the buffer is left as it was). True for a region of no columns.
  bool readRow(Velim::RowBuffer &row) override;
};
