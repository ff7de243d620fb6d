/*
 * Turns delivered rows into the bytes of a PNM file, one row at a time through a line buffer that
 * is reused. begin must come first: it writes the header and sets the columns, layout and line
 * size that row relies on; finish comes last. The first failure's reason is kept for error().
 */
#include "PnmWriter.h"

#include <cerrno>
#include <cstring>

PnmWriter::PnmWriter(const std::string &path) : path_(path) {}

bool PnmWriter::begin(int rows, int columns, PixelLayout layout) {
  // Cleared so that noteFailure cannot report a value left by an earlier, unrelated call.
  errno = 0;
  out_.open(path_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    noteFailure();
    return false;
  }
  columns_ = columns;
  layout_ = layout;
  const char *magic = layout == PixelLayout::RGBX ? "P6" : "P5";
  int maximum = layout == PixelLayout::Grey16 ? 65535 : 255;
  out_ << magic << "\n" << columns << " " << rows << "\n" << maximum << "\n";
  // Rows are packed without padding: 100 columns take 100, 200 or 300 bytes.
  line_.resize(static_cast<size_t>(columns) * (layout == PixelLayout::Grey8    ? 1
                                               : layout == PixelLayout::Grey16 ? 2
                                                                               : 3));
  if (!out_) noteFailure();
  return static_cast<bool>(out_);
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
        std::memcpy(&sample, pixels + 2 * i, 2);
        // Shifting the value puts the high byte first whatever the host's byte order: 0x1234 is
        // written as 0x12, 0x34.
        line_[2 * i] = static_cast<unsigned char>(sample >> 8);
        line_[2 * i + 1] = static_cast<unsigned char>(sample & 0xFF);
      }
      break;
    case PixelLayout::RGBX:
      // The fourth byte of each pixel is dropped: pixel 2 goes from offset 8 to offset 6.
      for (size_t i = 0; i < n; ++i) std::memcpy(&line_[3 * i], pixels + 4 * i, 3);
      break;
  }
  errno = 0;
  out_.write(reinterpret_cast<const char *>(line_.data()), static_cast<std::streamsize>(line_.size()));
  if (!out_) noteFailure();
  return static_cast<bool>(out_);
}

bool PnmWriter::finish() {
  if (!out_.is_open()) return false;
  errno = 0;
  out_.close();
  // Closing writes what the stream still holds, so a full disk may show only here.
  if (out_.fail()) noteFailure();
  return !out_.fail();
}

// The streams keep no reason of their own; errno still holds the one of the failed system call.
void PnmWriter::noteFailure() {
  if (reason_.empty()) reason_ = errno != 0 ? std::strerror(errno) : "the write failed";
}

std::string PnmWriter::error() const { return "cannot write " + path_ + ": " + reason_; }
