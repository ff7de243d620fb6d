/*
 * Walks the keyword header record by record from offset 0 and picks values out of it. A query
 * starts its own Walk, findNext advances it through readRecord and classify until the keyword
 * turns up, and a parse function takes the value from the record's text. scanRecords runs a
 * similar loop of its own, noting the required keywords and setting the header length, so it must
 * come before getHeaderLength. A read failure stays noted for the reader's lifetime.
 */
#include "DoqHeaderReader.h"

#include <cstring>
#include <string>

// `offset` moves only on success; after a failure it still names the record that could not be
// read.
bool DoqHeaderReader::readRecord(std::uint32_t &offset, DoqRecord &record) {
  record = DoqRecord();
  // Stream positions are signed 32-bit, so an offset above 2147483647 is refused before the cast
  // could make it negative.
  if (!stream_ || offset > static_cast<std::uint32_t>(INT32_MAX)) return false;
  const int at = static_cast<int>(offset);
  if (stream_->seek(at, Velim::SeekableDataStreamInterface::FromStart) != at) return false;
  unsigned char window[kDoqRecordWindow];
  int got = -1;
  stream_->read(kDoqRecordWindow, window, got);
  if (stream_->readFailed()) readFailed_ = true;
  // Near the end of the file fewer bytes than the window may arrive, so the framing gets the count
  // read, not the window size.
  if (!frameDoqRecord(window, got, record)) return false;
  offset += static_cast<std::uint32_t>(record.advance);
  return true;
}

// Keywords match as prefixes and the first fitting entry wins, so a keyword that begins with
// another one is found only if it stands before it in the table.
DoqKeywordId DoqHeaderReader::classify(const char *text) {
  if (text[0] == ' ') return DOQ_CONTINUATION;
  for (const DoqKeyword &k : kDoqKeywords)
    if (std::strncmp(text, k.text, std::strlen(k.text)) == 0) return k.id;
  return DOQ_UNMATCHED;
}

// The END record ends the walk before its id is compared, so it can be found itself, and the next
// call then answers false at once. The count is raised before reading: record 10000 is still read,
// record 10001 is not.
bool DoqHeaderReader::findNext(Walk &walk, DoqKeywordId keyword, DoqRecord &record) {
  while (!walk.ended) {
    if (++walk.records > kMaxRecords || !readRecord(walk.offset, record)) {
      walk.ended = true;
      return false;
    }
    const DoqKeywordId id = classify(record.text);
    if (id == DOQ_END_USGS_HEADER) walk.ended = true;
    if (id == keyword) return true;
  }
  return false;
}

bool DoqHeaderReader::findFirst(DoqKeywordId keyword, DoqRecord &record) {
  Walk walk;
  return findNext(walk, keyword, record);
}

DoqHeaderReader::Scan DoqHeaderReader::scanRecords() {
  Scan seen;
  Walk walk;
  DoqRecord record;
  while (!walk.ended) {
    // Kept because readRecord moves walk.offset by the record's full advance, while the header
    // length needs the END record's start: 2000 with a oneLineEnd of 17 gives 2017, however far
    // the advance went.
    const std::uint32_t start = walk.offset;
    seen.last = start;
    // Leaving here keeps `end` false and the header length unchanged.
    if (++walk.records > kMaxRecords || !readRecord(walk.offset, record)) return seen;
    switch (classify(record.text)) {
      case DOQ_BEGIN_USGS_DOQ_HEADER:
        seen.begin = true;
        break;
      case DOQ_RASTER_ORDER:
        seen.rasterOrder = true;
        break;
      case DOQ_BITS_PER_PIXEL:
        seen.bitsPerPixel = true;
        break;
      case DOQ_SAMPLES_AND_LINES:
        seen.samplesAndLines = true;
        break;
      case DOQ_END_USGS_HEADER:
        // The image data follow the END record's one line end directly; their first bytes may well
        // be 10 or 13, so they are not stepped over as further line ends.
        headerLength_ = start + static_cast<std::uint32_t>(record.oneLineEnd);
        walk.ended = true;
        seen.end = true;
        break;
      default:
        break;
    }
  }
  return seen;
}

// The record gives samples first: the pair 6000, 7000 means 7000 rows and 6000 columns. The locals
// keep the caller's values untouched when the record is missing or does not parse.
bool DoqHeaderReader::getSamplesAndLines(int &rows, int &columns) {
  int samples = 0, lines = 0;
  if (!firstValue(DOQ_SAMPLES_AND_LINES, parseDoqIntegerPair, samples, lines)) return false;
  rows = lines;
  columns = samples;
  return true;
}

bool DoqHeaderReader::getBitsPerPixel(int &bits) { return firstValue(DOQ_BITS_PER_PIXEL, parseDoqInteger, bits); }

bool DoqHeaderReader::getCoordinateZone(int &zone) { return firstValue(DOQ_COORDINATE_ZONE, parseDoqInteger, zone); }

bool DoqHeaderReader::getHorizontalResolution(double &resolution) {
  return firstValue(DOQ_HORIZONTAL_RESOLUTION, parseDoqReal, resolution);
}

bool DoqHeaderReader::getRmseXY(double &rmse) { return firstValue(DOQ_RMSE_XY, parseDoqReal, rmse); }

bool DoqHeaderReader::getXYOrigin(double &x, double &y) { return getQuadCorner(DOQ_XY_ORIGIN, x, y); }

bool DoqHeaderReader::getSecondaryXYOrigin(double &x, double &y) {
  return getQuadCorner(DOQ_SECONDARY_XY_ORIGIN, x, y);
}

bool DoqHeaderReader::getQuadCorner(DoqKeywordId corner, double &x, double &y) {
  return firstValue(corner, parseDoqXY, x, y);
}

bool DoqHeaderReader::getLatLong(DoqKeywordId keyword, DoqLatLong &value) {
  return firstValue(keyword, parseDoqLatLong, value);
}

bool DoqHeaderReader::getDate(DoqKeywordId keyword, DoqDate &date) { return firstValue(keyword, parseDoqDate, date); }

bool DoqHeaderReader::getStandardVersion(int &major, int &minor) {
  return firstValue(DOQ_STANDARD_VERSION, parseDoqIntegerPair, major, minor);
}

bool DoqHeaderReader::firstText(DoqKeywordId keyword, std::string &text) {
  return firstValue(keyword, parseDoqText, text);
}

bool DoqHeaderReader::getRasterOrder(std::string &order) { return firstText(DOQ_RASTER_ORDER, order); }

bool DoqHeaderReader::getCompression(std::string &compression) { return firstText(DOQ_COMPRESSION, compression); }

namespace {

// The size counts the closing null: a text of 3 characters is passed as 4 bytes.
Velim::StringBuffer eightBitText(const std::string &text) {
  return Velim::StringBuffer(static_cast<int>(text.size()) + 1, text.c_str(), Velim::StringBuffer::SingleByte);
}

}  // namespace

bool DoqHeaderReader::getText(DoqKeywordId keyword, Velim::StringBuffer &text) {
  std::string value;
  if (!firstText(keyword, value)) return false;
  text = eightBitText(value);
  return true;
}

bool DoqHeaderReader::countRecords(DoqKeywordId keyword, int &count) {
  Walk walk;
  DoqRecord r;
  int n = 0;
  while (findNext(walk, keyword, r)) ++n;
  count = n;
  return n > 0;
}

bool DoqHeaderReader::collectTexts(DoqKeywordId keyword, std::vector<Velim::StringBuffer> &texts, int capacity) {
  texts.clear();
  if (capacity <= 0) return capacity == 0;
  Walk walk;
  DoqRecord r;
  std::string value;
  // The capacity is tested first, so no record is read beyond the last one needed. Texts collected
  // before a stop stay in `texts` even when the answer is false.
  while (static_cast<int>(texts.size()) < capacity && findNext(walk, keyword, r) && parseDoqText(r.text, value))
    texts.push_back(eightBitText(value));
  return static_cast<int>(texts.size()) == capacity;
}

bool DoqHeaderReader::collectDates(std::vector<DoqDate> &dates, int count) {
  dates.clear();
  if (count <= 0) return count == 0;
  Walk walk;
  DoqRecord r;
  DoqDate date;
  while (static_cast<int>(dates.size()) < count && findNext(walk, DOQ_SOURCE_IMAGE_DATE, r) &&
         parseDoqDate(r.text, date))
    dates.push_back(date);
  return static_cast<int>(dates.size()) == count;
}

bool DoqHeaderReader::getBandContent(int &flags) {
  static const struct {
    const char *text;
    int flag;
  } kBands[] = {{"BLACK&WHITE", 1}, {"RED", 2}, {"GREEN", 4}, {"BLUE", 8}};
  Walk walk;
  DoqRecord r;
  std::string value;
  int f = 0;
  // Flags add up over the records: RED, GREEN and BLUE give 2 | 4 | 8 = 14, and a repeated band
  // changes nothing. A text that does not parse is passed over here, where collectTexts would
  // stop.
  while (findNext(walk, DOQ_BAND_CONTENT, r)) {
    if (!parseDoqText(r.text, value)) continue;
    for (const auto &b : kBands)
      if (value == b.text) f |= b.flag;
  }
  flags = f;
  return f != 0;
}

bool DoqHeaderReader::getBandOrganization(int &code) {
  std::string value;
  // Cleared before the lookup, so a missing record and an unknown text both leave 0.
  code = 0;
  if (!firstText(DOQ_BAND_ORGANIZATION, value)) return false;
  if (value == "SINGLE FILE" || value == "BIP")
    code = 1;
  else if (value == "BIL")
    code = 2;
  else if (value == "BSQ")
    code = 3;
  return code != 0;
}
