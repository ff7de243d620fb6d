// Test-only writer of Landsat FAST products: a header of three fixed-layout records and one raw 8-bit
// file per band with a known byte pattern, with the knobs tests need to break them.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fasttest {

enum class LineEnds { None, LF, CRLF };

struct FastPoint {
  std::string lonDeg, lonMin, lonSec;
  char lonHemisphere;
  std::string latDeg, latMin, latSec;
  char latHemisphere;
  std::string easting, northing;
};

// One text placed over a record after the fields are laid out: record 0 administrative, 1 radiometric,
// 2 geometric; columns count from 0.
struct FieldOverride {
  int record;
  int column;
  std::string text;
};

struct FastProduct {
  std::string folder;
  std::string base = "L71TEST";  // the third character ('1' or '2') is the one the codec toggles
  std::string kind = "HRF";      // header suffix: HRF, HTM or HPN
  std::string headerExtension = "FST";
  std::string bands = "1234567 8";
  int pixelsPerLine = 24;
  int linesPerBand = 12;                         // the first number: the band file size follows it
  int linesPerBand2 = 0;                         // the second number (rows delivered); 0 means the same as the first
  std::map<char, long> sizeDelta;                // bytes added to (or, negative, removed from) a band file
  std::set<char> omitBands;                      // band files not written
  std::map<char, std::string> bandNameOverride;  // the name written in the header for a band

  // Administrative record.
  std::string requestId = "REQ-0123456789ABCDEF";
  std::string locationFirst = "037/034";
  std::string acquisitionDate = "20000729";
  std::string lookAngle = "0.00";
  std::string locationLast = "037/035";
  std::string productType = "MAP ORIENTED";
  std::string productSize = "FULL SCENE";
  std::string processing = "SYSTEMATIC";
  std::string resampling = "CC";
  std::string recordSize = "24";
  std::string pixelSize = "30.00";
  std::string outputBits = "8";
  std::string acquiredBits = "8";

  // Radiometric record.
  bool gainsFirst = false;
  std::array<std::string, 8> biases = {"-6.2", "-6.0", "-4.5", "-4.5", "-1.0", "-0.35", "-5.0", "-5.5"};
  std::array<std::string, 8> gains = {"0.78", "0.80", "0.62", "0.64", "0.13", "0.044", "0.97", "0.98"};

  // Geometric record.
  std::string projection = "UTM";
  std::string ellipsoid = "WGS84";
  std::string datum = "WGS84";
  std::array<std::string, 15> usgsParams = {"6378137.0", "6356752.3", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0",
                                            "0.0",       "0.0",       "0.0", "0.0", "0.0", "0.0", "0.0"};
  std::string zone = "12";
  std::array<FastPoint, 5> points = {
      {{"112", "30", "0.0", 'W', "40", "15", "30.0", 'N', "400000.000", "4500000.000"},    // UL
       {"112", "20", "0.0", 'W', "40", "15", "30.0", 'N', "400720.000", "4500000.000"},    // UR
       {"112", "20", "0.0", 'W', "40", "10", "0.0", 'N', "400720.000", "4499640.000"},     // LR
       {"112", "30", "0.0", 'W', "40", "10", "0.0", 'N', "400000.000", "4499640.000"},     // LL
       {"112", "25", "0.0", 'W', "40", "12", "45.0", 'N', "400360.000", "4499820.000"}}};  // centre
  std::string centerPixel = "12";
  std::string centerLine = "6";
  std::string offset = "-3";
  std::string orientation = "8.50";
  std::string sunElevation = "56";
  std::string sunAzimuth = "131.5";

  LineEnds lineEnds = LineEnds::LF;
  std::vector<FieldOverride> overrides;
  size_t trailingBytes = 0;  // blanks appended to the header file
};

struct WrittenFast {
  std::string header;                  // full path of the header file
  std::vector<char> bands;             // the filtered band list
  std::vector<std::string> bandFiles;  // full paths, one per filtered band (written or not)
};

// The bands the codec keeps from a bands-present text: each of 1 2 3 4 5 7 8 H L once, in order.
std::vector<char> fastFilteredBands(const std::string &text);
// The band file name used for a band character, e.g. L71TEST_B10.FST.
std::string fastBandFileName(const std::string &base, char band);
// The byte stored at (row, column) of the band at a filtered index.
inline unsigned char fastPixel(long row, long column, int bandIndex) {
  return static_cast<unsigned char>((row * 7 + column * 3 + bandIndex) & 0xFF);
}
// The three 1536-byte records with the fields laid out and the overrides applied, before line ends.
std::array<std::string, 3> fastRecords(const FastProduct &product);
// Writes the header and the band files.
WrittenFast writeFastProduct(const FastProduct &product);

}  // namespace fasttest
