#include "DoqRowIteratorRgbPixelInterleaved.h"

#include "velimcore/RowBuffer.h"

bool DoqRowIteratorRgbPixelInterleaved::beginRows() {
  DoqRowIterator::beginRows();
  fileRow_.assign(static_cast<std::size_t>(readLength()), 0);
  begun_ = true;
  return true;
}

void DoqRowIteratorRgbPixelInterleaved::endRows() {
  std::vector<unsigned char>().swap(fileRow_);
  begun_ = false;
}

bool DoqRowIteratorRgbPixelInterleaved::readRow(Velim::RowBuffer &row) {
  if (!begun_) return false;
  // The host may change the region after beginRows: the buffer follows it.
  const std::size_t length = static_cast<std::size_t>(readLength());
  if (fileRow_.size() != length) fileRow_.assign(length, 0);
  const int got = readCurrentRow(fileRow_.data());
  const unsigned char *in = fileRow_.data();
  unsigned char *out = row.data();
  for (int pixels = got / 3; pixels > 0; --pixels, in += 3, out += 4) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = 255;
  }
  return static_cast<std::size_t>(got) == length;
}
