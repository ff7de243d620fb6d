// Writes delivered rows as a binary PNM file: 8-bit PGM, 16-bit PGM (big-endian samples) or PPM
// (the RGB bytes of 4-byte pixels).
#pragma once

#include <vector>

#include "OutputFile.h"
#include "RowSink.h"

class PnmWriter : public RowSink {
 public:
  // Writes into `out`, which must be open; the caller commits it once every row is written.
  explicit PnmWriter(OutputFile &out);
  bool begin(int rows, int columns, PixelLayout layout) override;
  bool row(const unsigned char *pixels) override;

 private:
  OutputFile &out_;
  int columns_ = 0;
  PixelLayout layout_ = PixelLayout::Grey8;
  std::vector<unsigned char> line_;
};
