/*
 * Writes a product as one header file of three fixed-column records plus a pixel file per band.
 * Each record starts as blanks, and put() lays labels and values over it at fixed columns.
 * fastRecords() applies the overrides to the finished records, and writeFastProduct() then adds
 * line ends and writes the files. Band names come from bandName() for both the header and the
 * paths, so the two agree unless a field is cut or overridden.
 */
#include "FastProductWriter.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace fasttest {

namespace {

constexpr size_t kRecordBytes = 1536;

// An override stands for the whole file name without its folder, and changes both the name in the
// header and the file written.
std::string bandName(const FastProduct &p, char band) {
  const auto named = p.bandNameOverride.find(band);
  return named != p.bandNameOverride.end() ? named->second : fastBandFileName(p.base, band);
}

// Writes text at a column, cut or blank-padded to width (width 0: the text's own length).
void put(std::string &record, size_t column, const std::string &text, size_t width = 0) {
  // With no width given, empty text changes nothing. The replaced span equals the field's length,
  // so a record keeps its size as long as the field ends inside it.
  if (width == 0) width = text.size();
  std::string field = text.substr(0, width);
  field.resize(width, ' ');
  record.replace(column, width, field);
}

std::string administrativeRecord(const FastProduct &p) {
  std::string r(kRecordBytes, ' ');
  // A second line count of 0 means the same as the first. It affects the header only: band files
  // are sized from linesPerBand.
  const int lines2 = p.linesPerBand2 ? p.linesPerBand2 : p.linesPerBand;
  put(r, 0, "REQ ID =");
  put(r, 8, p.requestId, 20);
  put(r, 28, " LOC =");
  put(r, 34, p.locationFirst, 17);
  put(r, 51, " ACQUISITION DATE =");
  put(r, 70, p.acquisitionDate, 8);
  put(r, 80, "SATELLITE =LANDSAT7");
  put(r, 101, " SENSOR =ETM+");
  put(r, 120, " SENSOR MODE =NORMAL");
  put(r, 140, " LOOK ANGLE =");
  put(r, 153, p.lookAngle, 6);
  put(r, 183, " LOCATION =");
  put(r, 194, p.locationLast, 17);
  put(r, 640, "PRODUCT TYPE =");
  put(r, 654, p.productType, 18);
  put(r, 672, " PRODUCT SIZE =");
  put(r, 687, p.productSize, 10);
  put(r, 720, "TYPE OF PROCESSING =");
  put(r, 740, p.processing, 11);
  put(r, 751, " RESAMPLING =");
  put(r, 764, p.resampling, 2);
  put(r, 824, " PIXELS PER LINE =");
  put(r, 842, std::to_string(p.pixelsPerLine), 5);
  put(r, 847, " LINES PER BAND =");
  put(r, 864, std::to_string(p.linesPerBand), 5);
  put(r, 869, "/");
  put(r, 870, std::to_string(lines2), 5);
  put(r, 919, " REC SIZE  =");
  put(r, 931, p.recordSize, 9);
  put(r, 940, " PIXEL SIZE =");
  put(r, 953, p.pixelSize, 6);
  put(r, 960, "OUTPUT BITS PER PIXEL =");
  put(r, 983, p.outputBits, 2);
  put(r, 985, " ACQUIRED BITS PER PIXEL =");
  put(r, 1011, p.acquiredBits, 2);
  put(r, 1040, "BANDS PRESENT =");
  put(r, 1055, p.bands, 32);
  const std::vector<char> bands = fastFilteredBands(p.bands);
  for (size_t i = 0; i < bands.size(); ++i) {
    // Two names stand on each 80-column row: bands 0 to 3 start at 1130, 1169, 1210 and 1249. At
    // most nine bands pass the filter, so the last starts at 1450 and ends before the text at
    // 1520.
    put(r, 1130 + 80 * (i / 2) + 39 * (i % 2), bandName(p, bands[i]), 29);
  }
  put(r, 1520, "REV         L7A");
  return r;
}

std::string radiometricRecord(const FastProduct &p) {
  std::string r(kRecordBytes, ' ');
  put(r, 0,
      p.gainsFirst ? "GAINS AND BIASES IN ASCENDING BAND NUMBER ORDER   "
                   : "BIASES AND GAINS IN ASCENDING BAND NUMBER ORDER   ");
  // One row per band entry, below the title row. gainsFirst swaps the two columns together with
  // the title, so the title matches the order of the values.
  for (size_t k = 0; k < 8; ++k) {
    put(r, 80 + 80 * k, p.gainsFirst ? p.gains[k] : p.biases[k], 24);
    put(r, 105 + 80 * k, p.gainsFirst ? p.biases[k] : p.gains[k], 24);
  }
  return r;
}

// The first field starts 5 columns after the given position, which leaves room for a
// four-character corner label and a blank.
void putPoint(std::string &r, size_t at, const FastPoint &point) {
  put(r, at + 5, point.lonDeg, 3);
  put(r, at + 8, point.lonMin, 2);
  put(r, at + 10, point.lonSec, 7);
  put(r, at + 17, std::string(1, point.lonHemisphere));
  put(r, at + 19, point.latDeg, 2);
  put(r, at + 21, point.latMin, 2);
  put(r, at + 23, point.latSec, 7);
  put(r, at + 30, std::string(1, point.latHemisphere));
  put(r, at + 32, point.easting, 13);
  put(r, at + 46, point.northing, 13);
}

std::string geometricRecord(const FastProduct &p) {
  std::string r(kRecordBytes, ' ');
  put(r, 0, "GEOMETRIC DATA");
  put(r, 14, " MAP PROJECTION =");
  put(r, 31, p.projection, 4);
  put(r, 35, " ELLIPSOID =");
  put(r, 47, p.ellipsoid, 18);
  put(r, 65, " DATUM =");
  put(r, 73, p.datum, 6);
  // Listed because the spacing is uneven: fields of 24 characters stand 25 apart within a row, but
  // the next row starts afresh at a multiple of 80, as from 134 to 160.
  const size_t paramColumns[15] = {109, 134, 160, 185, 210, 240, 265, 290, 320, 345, 370, 400, 425, 450, 480};
  for (size_t i = 0; i < 15; ++i) put(r, paramColumns[i], p.usgsParams[i], 24);
  put(r, 505, "USGS MAP ZONE =");
  put(r, 520, p.zone, 6);
  const char *cornerLabels[4] = {"UL =", "UR =", "LR =", "LL ="};
  for (size_t i = 0; i < 4; ++i) {
    put(r, 560 + 80 * i, cornerLabels[i]);
    putPoint(r, 560 + 80 * i, p.points[i]);
  }
  put(r, 880, "CENTER =");
  // Starts at 884, not 880, because this label is four characters longer than the corner labels;
  // the longitude then begins at 889, one blank after it.
  putPoint(r, 884, p.points[4]);
  put(r, 944, p.centerPixel, 5);
  put(r, 950, p.centerLine, 5);
  put(r, 960, "OFFSET =");
  put(r, 968, p.offset, 6);
  put(r, 974, " ORIENTATION ANGLE =");
  put(r, 994, p.orientation, 6);
  put(r, 1040, "SUN ELEVATION ANGLE =");
  put(r, 1061, p.sunElevation, 4);
  put(r, 1065, " SUN AZIMUTH ANGLE =");
  put(r, 1085, p.sunAzimuth, 5);
  return r;
}

// Line ends stand at the columns 80k + 79, where no record holds a field.
std::string withLineEnds(const std::string &record, LineEnds mode) {
  if (mode == LineEnds::None) return record;
  std::string out;
  for (size_t i = 0; i < record.size(); ++i) {
    // The line end takes the place of the character at this column. A record of 1536 bytes has 19
    // such columns, so LF keeps its length and CRLF makes it 1555.
    if (i % 80 == 79) {
      if (mode == LineEnds::CRLF) out += '\r';
      out += '\n';
    } else {
      out += record[i];
    }
  }
  return out;
}

void writeFile(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The exception passes through writeFastProduct(), and files written before it stay on disk.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

// Keeps the order of first appearance and drops repeats and other characters: "L2 26H" gives L, 2,
// H.
std::vector<char> fastFilteredBands(const std::string &text) {
  const std::string kept = "1234578HL";
  std::vector<char> bands;
  for (char c : text) {
    if (kept.find(c) != std::string::npos && std::find(bands.begin(), bands.end(), c) == bands.end())
      bands.push_back(c);
  }
  return bands;
}

// Band 3 of base X gives X_B30.FST, and L gives X_B61.FST.
std::string fastBandFileName(const std::string &base, char band) {
  std::string suffix;
  switch (band) {
    case 'L':
      suffix = "61";
      break;
    case 'H':
      suffix = "62";
      break;
    default:
      suffix = std::string(1, band) + "0";
      break;
  }
  return base + "_B" + suffix + ".FST";
}

std::array<std::string, 3> fastRecords(const FastProduct &product) {
  std::array<std::string, 3> records = {administrativeRecord(product), radiometricRecord(product),
                                        geometricRecord(product)};
  // Applied last, so they win over the regular fields. Columns count without line ends, and at()
  // throws for a record index above 2.
  for (const FieldOverride &o : product.overrides) put(records.at(o.record), o.column, o.text);
  return records;
}

WrittenFast writeFastProduct(const FastProduct &product) {
  WrittenFast written;
  written.header = product.folder + "/" + product.base + "_" + product.kind + "." + product.headerExtension;
  std::string header;
  for (const std::string &record : fastRecords(product)) header += withLineEnds(record, product.lineEnds);
  header.append(product.trailingBytes, ' ');
  writeFile(written.header, header);

  written.bands = fastFilteredBands(product.bands);
  for (size_t i = 0; i < written.bands.size(); ++i) {
    const char band = written.bands[i];
    written.bandFiles.push_back(product.folder + "/" + bandName(product, band));
    // The path is already listed, so bandFiles stays parallel to bands even when the file is left
    // out.
    if (product.omitBands.count(band)) continue;
    const auto delta = product.sizeDelta.find(band);
    long size = static_cast<long>(product.pixelsPerLine) * product.linesPerBand;
    if (delta != product.sizeDelta.end()) size += delta->second;
    // A size change that takes the length below zero gives an empty file.
    std::string bytes(static_cast<size_t>(size < 0 ? 0 : size), '\0');
    for (long at = 0; at < size; ++at)
      bytes[at] =
          static_cast<char>(fastPixel(at / product.pixelsPerLine, at % product.pixelsPerLine, static_cast<int>(i)));
    writeFile(written.bandFiles.back(), bytes);
  }
  return written;
}

}  // namespace fasttest
