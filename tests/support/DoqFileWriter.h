// Test-only writer of DOQ files: an ordered list of keyword records framed as 80-column header records,
// followed by 8-bit grey or 24-bit RGB pixels (BIP, BIL or BSQ) of a known pattern.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace doqtest {

enum class LineEnd { LF, CRLF };
enum class PixelKind { Grey, Rgb };
enum class Layout { BIP, BIL, BSQ };

// The byte of band b at row r, column c in every image the writer makes.
inline std::uint8_t pixelValue(int r, int c, int b) {
  return static_cast<std::uint8_t>((r * 5 + c * 3 + b * 50) & 0xFF);
}

// The pixel bytes of a rows x cols image of the pattern in file order for the kind and layout.
std::vector<std::uint8_t> patternPixels(int rows, int cols, PixelKind kind, Layout layout = Layout::BIP);

// The header and its records. A keyword record is "KEYWORD values", blank-padded to 78 characters,
// then '*' and the line end; a raw entry is written byte for byte (for framing tests).
class DoqFileWriter {
 public:
  explicit DoqFileWriter(LineEnd lineEnd = LineEnd::LF) : lineEnd_(lineEnd) {}

  // BEGIN, RASTER_ORDER, BAND_ORGANIZATION, BAND_CONTENT (three for RGB), BITS_PER_PIXEL,
  // SAMPLES_AND_LINES (columns first) and END.
  static DoqFileWriter minimal(int rows, int cols, PixelKind kind, Layout layout = Layout::BIP,
                               LineEnd lineEnd = LineEnd::LF);
  // The minimal header plus every keyword the reader knows, with the values listed in the .cpp file
  // (NAD83 UTM zone 12 in metres, a secondary NAD27 placement, two states, one nation, two source images).
  static DoqFileWriter full(int rows, int cols, PixelKind kind, Layout layout = Layout::BIP,
                            LineEnd lineEnd = LineEnd::LF);

  // Appends a record before END_USGS_HEADER (at the end when there is no END record).
  DoqFileWriter &add(const std::string &keyword, const std::string &values = "");
  // Appends bytes before END_USGS_HEADER, unframed.
  DoqFileWriter &addRaw(const std::string &bytes);
  // Replaces the values of every record of the keyword; appends one when there is none.
  DoqFileWriter &set(const std::string &keyword, const std::string &values);
  // Drops every record of the keyword.
  DoqFileWriter &remove(const std::string &keyword);
  // Bytes written after END_USGS_HEADER's line end and before the pixels.
  DoqFileWriter &afterEnd(const std::string &bytes);

  // The values of the first record of the keyword, or "" when there is none.
  std::string value(const std::string &keyword) const;

  // One keyword record as framed in the header.
  std::string frame(const std::string &keyword, const std::string &values) const;
  std::string header() const;
  // The offset of the first byte after END_USGS_HEADER's line end.
  std::uint32_t headerLength() const;

  // Writes header, pixels and padding; returns false when the file cannot be written.
  bool write(const std::string &path, const std::vector<std::uint8_t> &pixels, std::size_t padding = 0) const;

 private:
  struct Entry {
    std::string keyword;
    std::string values;
    bool raw;
  };
  std::vector<Entry>::iterator endRecord();

  LineEnd lineEnd_;
  std::vector<Entry> entries_;
  std::string afterEnd_;
};

}  // namespace doqtest
