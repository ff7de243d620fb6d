/*
 * Repacks rows of pixels into the bytes of a PNM file. A call to begin writes the header, keeps
 * the width and layout and sizes one line buffer; each later row is packed into that buffer and
 * written whole, so begin has to come first.
 */
#include "PnmWriter.h"

#include <cstdint>
#include <cstring>
#include <string>

PnmWriter::PnmWriter(OutputFile &out) : out_(out) {}

bool PnmWriter::begin(int rows, int columns, PixelLayout layout) {
  columns_ = columns;
  layout_ = layout;
  const char *magic = layout == PixelLayout::RGBX ? "P6" : "P5";
  const int maximum = layout == PixelLayout::Grey16 ? 65535 : 255;
  const std::string header = std::string(magic) + "\n" + std::to_string(columns) + " " + std::to_string(rows) + "\n" +
                             std::to_string(maximum) + "\n";
  // Exact size of a packed line: 100 columns take 100, 200 or 300 bytes.
  line_.resize(static_cast<size_t>(columns) * (layout == PixelLayout::Grey8    ? 1
                                               : layout == PixelLayout::Grey16 ? 2
                                                                               : 3));
  return out_.write(header.data(), header.size());
}

bool PnmWriter::row(const unsigned char *pixels) {
  const size_t n = static_cast<size_t>(columns_);
  switch (layout_) {
    case PixelLayout::Grey8:
      std::memcpy(line_.data(), pixels, n);
      break;
    case PixelLayout::Grey16:
      for (size_t i = 0; i < n; ++i) {
        uint16_t sample;
        // Copying avoids an alignment demand on pixels, and the shifts put the high byte first on
        // any host: 0x1234 becomes 0x12, 0x34.
        std::memcpy(&sample, pixels + 2 * i, 2);
        line_[2 * i] = static_cast<unsigned char>(sample >> 8);
        line_[2 * i + 1] = static_cast<unsigned char>(sample & 0xFF);
      }
      break;
    case PixelLayout::RGBX:
      for (size_t i = 0; i < n; ++i) std::memcpy(&line_[3 * i], pixels + 4 * i, 3);
      break;
  }
  return out_.write(line_.data(), line_.size());
}
