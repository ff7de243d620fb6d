// Writes delivered rows as a binary PNM file: 8-bit PGM, 16-bit PGM (big-endian samples) or PPM
// (the RGB bytes of 4-byte pixels).
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "RowReader.h"

class PnmWriter : public RowSink {
 public:
  explicit PnmWriter(const std::string &path);
  bool begin(int rows, int columns, PixelLayout layout) override;
  bool row(const unsigned char *pixels) override;
  // Flushes and closes; false when any write failed.
  bool finish();
  // After a failure of begin, row or finish: the path and the system's reason, e.g.
  // "cannot write out.pgm: No space left on device".
  std::string error() const;
  bool failed() const { return !reason_.empty(); }

 private:
  void noteFailure();

  std::string path_;
  std::string reason_;
  std::ofstream out_;
  int columns_ = 0;
  PixelLayout layout_ = PixelLayout::Grey8;
  std::vector<unsigned char> line_;
};
