// Reads the keyword header at the start of a DOQ file through a borrowed stream: recognises it, finds its
// end (the offset of the image data) and answers typed queries for the values of its records. Nothing is
// cached: every query reads the records again from the start of the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DoqKeywordTable.h"
#include "DoqRecord.h"
#include "DoqRecordValues.h"
#include "LumenoStreamIo.h"
#include "velimcore/StringBuffer.h"

class DoqHeaderReader {
 public:
  // A header ends within this many records; a longer run of records is not a header.
  static constexpr int kMaxRecords = 10000;

  explicit DoqHeaderReader(LumenoStreamIo *stream) : stream_(stream) {}

  // Reads the record at `offset` and advances `offset` to the next one. False, with an empty text, when
  // the bytes there are not a record, or cannot be read (readFailed).
  bool readRecord(std::uint32_t &offset, DoqRecord &record);
  // Whether a record could not be read for a failure of the file, not its end, since the reader was made:
  // the answers since then may lack records that the header holds. The platform's read has left the
  // cause in the thread's last error.
  bool readFailed() const { return readFailed_; }
  // The record's keyword id, DOQ_CONTINUATION for a blank-led record, DOQ_UNMATCHED for any other.
  static DoqKeywordId classify(const char *text);
  // The records a scan met before the walk ended: those that recognition needs, and the END record.
  struct Scan {
    bool begin = false, rasterOrder = false, bitsPerPixel = false, samplesAndLines = false, end = false;
    // The offset of the record at which the walk ended: END_USGS_HEADER, or one it could not read.
    std::uint32_t last = 0;
    bool recognised() const { return begin && rasterOrder && bitsPerPixel && samplesAndLines && end; }
  };
  // Walks the records up to END_USGS_HEADER, and sets the header length when it gets there.
  Scan scanRecords();
  // True when the header holds BEGIN_USGS_DOQ_HEADER, RASTER_ORDER, BITS_PER_PIXEL and SAMPLES_AND_LINES
  // before END_USGS_HEADER; sets the header length then.
  bool scan() { return scanRecords().recognised(); }
  // The offset of the first byte after END_USGS_HEADER and its line end; 0 before a successful scan.
  std::uint32_t getHeaderLength() const { return headerLength_; }

  bool getSamplesAndLines(int &rows, int &columns);
  bool getBitsPerPixel(int &bits);
  bool getCoordinateZone(int &zone);
  bool getHorizontalResolution(double &resolution);
  bool getRmseXY(double &rmse);
  bool getXYOrigin(double &x, double &y);
  bool getSecondaryXYOrigin(double &x, double &y);
  // One of the eight corner keywords (DOQ_NW_QUAD_CORNER_XY .. DOQ_SECONDARY_SW_QUAD_XY).
  bool getQuadCorner(DoqKeywordId corner, double &x, double &y);
  // DOQ_NORTH_LATITUDE, DOQ_SOUTH_LATITUDE, DOQ_EAST_LONGITUDE or DOQ_WEST_LONGITUDE.
  bool getLatLong(DoqKeywordId keyword, DoqLatLong &value);
  // DOQ_PRODUCTION_DATE, DOQ_SOURCE_DEM_DATE or DOQ_METADATA_DATE.
  bool getDate(DoqKeywordId keyword, DoqDate &date);
  bool getStandardVersion(int &major, int &minor);
  // The first text value of the keyword as an 8-bit host text.
  bool getText(DoqKeywordId keyword, Velim::StringBuffer &text);
  // The first RASTER_ORDER value: "LEFT_RIGHT/TOP_BOTTOM" for rows from the top, each from the left.
  bool getRasterOrder(std::string &order);
  // The first COMPRESSION value: "NONE" for pixels stored as they are.
  bool getCompression(std::string &compression);

  // Records of the keyword before END_USGS_HEADER; true when there is at least one.
  bool countRecords(DoqKeywordId keyword, int &count);
  // The text values of the keyword's records in order, up to `capacity` of them, stopping at the first
  // that does not parse. True when `capacity` values were collected (and for a capacity of 0).
  bool collectTexts(DoqKeywordId keyword, std::vector<Velim::StringBuffer> &texts, int capacity);
  // The SOURCE_IMAGE_DATE values likewise.
  bool collectDates(std::vector<DoqDate> &dates, int count);

  // BAND_CONTENT texts of every record ORed: 1 BLACK&WHITE, 2 RED, 4 GREEN, 8 BLUE. True when not 0.
  bool getBandContent(int &flags);
  // The first BAND_ORGANIZATION: 1 for "SINGLE FILE" and BIP, 2 BIL, 3 BSQ; false (code 0) otherwise.
  bool getBandOrganization(int &code);

 private:
  // Where a walk over the records stands; a walk ends at an unreadable record, after END_USGS_HEADER
  // or after kMaxRecords records.
  struct Walk {
    std::uint32_t offset = 0;
    int records = 0;
    bool ended = false;
  };
  // Advances the walk to the next record of the keyword.
  bool findNext(Walk &walk, DoqKeywordId keyword, DoqRecord &record);
  bool findFirst(DoqKeywordId keyword, DoqRecord &record);
  bool firstText(DoqKeywordId keyword, std::string &text);
  // Parses the first record of the keyword into `out`.
  template <class Parse, class... Out>
  bool firstValue(DoqKeywordId keyword, Parse parse, Out &...out) {
    DoqRecord r;
    return findFirst(keyword, r) && parse(r.text, out...);
  }

  LumenoStreamIo *stream_;
  std::uint32_t headerLength_ = 0;
  bool readFailed_ = false;
};
