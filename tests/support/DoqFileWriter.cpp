/*
 * Keeps a header in memory as an ordered list of entries and turns it into bytes when header() or
 * write() asks. minimal() and full() give ready lists, and the editing calls chain on the returned
 * reference. New entries go in front of the first end record, so it stays last until it is
 * removed. The bytes given to afterEnd() are held outside the list and follow the last entry.
 */
#include "DoqFileWriter.h"

#include <algorithm>
#include <fstream>

namespace doqtest {

namespace {

// minimal() writes this keyword and endRecord() searches for it; if the two differed, later
// records would land behind the end.
const char *const kEndKeyword = "END_USGS_HEADER";

const char *layoutText(Layout layout) {
  switch (layout) {
    case Layout::BIL:
      return "BIL";
    case Layout::BSQ:
      return "BSQ";
    case Layout::BIP:
      break;
  }
  return "BIP";
}

}  // namespace

// The loops differ only in nesting, with the innermost index changing fastest. One row of two RGB
// pixels is 0 50 100 3 53 103 in BIP, and 0 3 50 53 100 103 in BIL.
std::vector<std::uint8_t> patternPixels(int rows, int cols, PixelKind kind, Layout layout) {
  const int bands = kind == PixelKind::Rgb ? 3 : 1;
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(rows) * cols * bands);
  if (layout == Layout::BSQ) {
    for (int b = 0; b < bands; ++b)
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) out.push_back(pixelValue(r, c, b));
  } else if (layout == Layout::BIL) {
    for (int r = 0; r < rows; ++r)
      for (int b = 0; b < bands; ++b)
        for (int c = 0; c < cols; ++c) out.push_back(pixelValue(r, c, b));
  } else {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        for (int b = 0; b < bands; ++b) out.push_back(pixelValue(r, c, b));
  }
  return out;
}

DoqFileWriter DoqFileWriter::minimal(int rows, int cols, PixelKind kind, Layout layout, LineEnd lineEnd) {
  DoqFileWriter w(lineEnd);
  // No end record exists until the last add, so the records are appended in the order written
  // here.
  w.add("BEGIN_USGS_DOQ_HEADER");
  w.add("RASTER_ORDER", "LEFT_RIGHT/TOP_BOTTOM");
  w.add("BAND_ORGANIZATION", layoutText(layout));
  if (kind == PixelKind::Rgb) {
    w.add("BAND_CONTENT", "RED").add("BAND_CONTENT", "GREEN").add("BAND_CONTENT", "BLUE");
  } else {
    w.add("BAND_CONTENT", "BLACK&WHITE");
  }
  w.add("BITS_PER_PIXEL", kind == PixelKind::Rgb ? "24" : "8");
  w.add("SAMPLES_AND_LINES", std::to_string(cols) + " " + std::to_string(rows));
  w.add(kEndKeyword);
  return w;
}

DoqFileWriter DoqFileWriter::full(int rows, int cols, PixelKind kind, Layout layout, LineEnd lineEnd) {
  DoqFileWriter w = minimal(rows, cols, kind, layout, lineEnd);
  // minimal() has already placed the end record, so each of these lands just before it. A repeated
  // keyword such as STATE becomes a further record and does not replace the first.
  w.add("QUADRANGLE_NAME", "\"SPRING VALLEY WEST\"")
      .add("QUADRANT", "NE")
      .add("WEST_LONGITUDE", "-112 30 0.000")
      .add("EAST_LONGITUDE", "-112 22 30.000")
      .add("NORTH_LATITUDE", "40 7 30.000")
      .add("SOUTH_LATITUDE", "40 0 0.000")
      .add("PRODUCTION_DATE", "1998 6 15")
      .add("HORIZONTAL_DATUM", "NAD83")
      .add("HORIZONTAL_COORDINATE_SYSTEM", "UTM")
      .add("COORDINATE_ZONE", "12")
      .add("HORIZONTAL_UNITS", "METERS")
      .add("HORIZONTAL_RESOLUTION", "1.000")
      .add("SECONDARY_HORIZONTAL_DATUM", "NAD27")
      .add("XY_ORIGIN", "435000.000 4440000.000")
      .add("SECONDARY_XY_ORIGIN", "434950.000 4439790.000")
      .add("NATION", "US")
      .add("STATE", "UT")
      .add("STATE", "ID")
      .add("NW_QUAD_CORNER_XY", "435010.500 4439990.250")
      .add("NE_QUAD_CORNER_XY", "445620.750 4439985.500")
      .add("SE_QUAD_CORNER_XY", "445610.250 4426110.750")
      .add("SW_QUAD_CORNER_XY", "435000.125 4426115.375")
      .add("SECONDARY_NW_QUAD_XY", "434960.500 4439780.250")
      .add("SECONDARY_NE_QUAD_XY", "445570.750 4439775.500")
      .add("SECONDARY_SE_QUAD_XY", "445560.250 4425900.750")
      .add("SECONDARY_SW_QUAD_XY", "434950.125 4425905.375")
      .add("RMSE_XY", "1.25")
      .add("IMAGE_SOURCE", "\"COLOR INFRARED FILM\"")
      .add("SOURCE_IMAGE_ID", "\"NAPP 1234-56\"")
      .add("SOURCE_IMAGE_ID", "\"NAPP 1234-57\"")
      .add("SOURCE_IMAGE_DATE", "1997 8 21")
      .add("SOURCE_IMAGE_DATE", "1997 8 22")
      .add("SOURCE_DEM_DATE", "1990 1 2")
      .add("AGENCY", "USGS")
      .add("PRODUCER", "RMMC")
      .add("PRODUCTION_SYSTEM", "\"DOQ SOFT 2\"")
      .add("COMPRESSION", "NONE")
      .add("STANDARD_VERSION", "1996 12")
      .add("METADATA_DATE", "1998 7 1");
  return w;
}

// Gives end() when there is no such record, which is a valid insertion point, so callers then
// append. Raw entries are not matched, even when their bytes spell the keyword.
std::vector<DoqFileWriter::Entry>::iterator DoqFileWriter::endRecord() {
  return std::find_if(entries_.begin(), entries_.end(),
                      [](const Entry &e) { return !e.raw && e.keyword == kEndKeyword; });
}

DoqFileWriter &DoqFileWriter::add(const std::string &keyword, const std::string &values) {
  entries_.insert(endRecord(), Entry{keyword, values, false});
  return *this;
}

DoqFileWriter &DoqFileWriter::addRaw(const std::string &bytes) {
  // A raw entry carries its bytes in the keyword field, which header() copies out unframed.
  entries_.insert(endRecord(), Entry{bytes, "", true});
  return *this;
}

DoqFileWriter &DoqFileWriter::set(const std::string &keyword, const std::string &values) {
  bool found = false;
  for (Entry &e : entries_) {
    if (!e.raw && e.keyword == keyword) {
      e.values = values;
      found = true;
    }
  }
  return found ? *this : add(keyword, values);
}

DoqFileWriter &DoqFileWriter::remove(const std::string &keyword) {
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [&](const Entry &e) { return !e.raw && e.keyword == keyword; }),
      entries_.end());
  return *this;
}

DoqFileWriter &DoqFileWriter::afterEnd(const std::string &bytes) {
  // Assigned, so a second call replaces the earlier bytes.
  afterEnd_ = bytes;
  return *this;
}

// An empty result can also mean a record without values, such as the begin record.
std::string DoqFileWriter::value(const std::string &keyword) const {
  for (const Entry &e : entries_)
    if (!e.raw && e.keyword == keyword) return e.values;
  return "";
}

std::string DoqFileWriter::frame(const std::string &keyword, const std::string &values) const {
  std::string text = values.empty() ? keyword : keyword + " " + values;
  // Cuts text longer than 78 characters as well as padding shorter text. QUADRANT with NE has 11
  // characters and gets 67 blanks; '*' and LF then make 80 bytes, while CRLF makes 81.
  text.resize(78, ' ');
  text += '*';
  text += lineEnd_ == LineEnd::CRLF ? "\r\n" : "\n";
  return text;
}

std::string DoqFileWriter::header() const {
  std::string out;
  for (const Entry &e : entries_) out += e.raw ? e.keyword : frame(e.keyword, e.values);
  return out + afterEnd_;
}

std::uint32_t DoqFileWriter::headerLength() const {
  // header() includes the afterEnd_ bytes, so they are taken off again. A minimal grey header with
  // LF has 7 records and gives 560.
  return static_cast<std::uint32_t>(header().size() - afterEnd_.size());
}

bool DoqFileWriter::write(const std::string &path, const std::vector<std::uint8_t> &pixels, std::size_t padding) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string head = header();
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  out.write(reinterpret_cast<const char *>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  const std::string pad(padding, '\0');
  out.write(pad.data(), static_cast<std::streamsize>(pad.size()));
  // A failed open leaves the stream in a failed state, so this test reports it too.
  return static_cast<bool>(out);
}

}  // namespace doqtest
