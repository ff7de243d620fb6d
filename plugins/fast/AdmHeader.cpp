/*
 * Reads the administrative record by fixed columns, then measures the band files it names. parse
 * has to succeed before validate, which works from the band list and fills a second list with the
 * usable bands. Labels are compared before the fields behind them are taken, and the first
 * mismatch ends the parse.
 */
#include "AdmHeader.h"

#include <algorithm>
#include <new>

#include "FASTText.h"
#include "LumenoStreamFunctions.h"

namespace {

// codeIndex turns a text into its code through these tables; the counts passed in parseFields (4,
// 3, 3 and 8) must follow when an entry is added or removed.
const char *const kProductTypes[] = {"MAP ORIENTED", "ORBIT ORIENTED", "USER ORIENTED", "TRUENORTH ORIENTED"};
const char *const kProductSizes[] = {"FULL SCENE", "SUBSCENE", "MULTISCENE"};
const char *const kProcessing[] = {"SYSTEMATIC", "PRECISION", "TERRAIN"};
const char *const kResampling[] = {"NN", "CC", "MF", "BI", "KD", "16", "8", "DW"};

// Column of the file name of the i-th band of the filtered list.
int bandNameColumn(int i) { return 1130 + 80 * (i / 2) + 39 * (i % 2); }

}  // namespace

// A failure can come after the band lists were filled, so they are emptied here; bandCount() is
// then 0 and validate answers 2. The other fields keep what was read.
bool AdmHeader::parse() {
  if (parseFields()) return true;
  dropBands();
  return false;
}

void AdmHeader::dropBands() {
  bands_.clear();
  validBands_.clear();
  validCount_ = 0;
}

bool AdmHeader::parseFields() {
  const char *r = record_;
  // Holds the widest field taken into it, the 32 columns of the band list, and a terminator.
  char field[33];
  // Extracts a coded text and looks it up; a text the table does not hold gives a negative code
  // and fails the parse.
  const auto code = [&](int column, int width, const char *const *table, int count, int &out) {
    extractField(field, r, column, width, true);
    out = codeIndex(field, table, count);
    return out >= 0;
  };

  if (!labelMatches(r, 0, "REQ ID =")) return false;
  extractField(requestId_, r, 8, 20, true);
  if (!labelMatches(r, 28, " LOC =")) return false;
  extractField(locationFirst_, r, 34, 17, true);
  if (!labelMatches(r, 51, " ACQUISITION DATE =")) return false;
  extractField(acquisitionDate_, r, 70, 8, true);
  if (!labelMatches(r, 80, "SATELLITE =LANDSAT7") || !labelMatches(r, 101, " SENSOR =ETM+") ||
      !labelMatches(r, 120, " SENSOR MODE =NORMAL") || !labelMatches(r, 140, " LOOK ANGLE ="))
    return false;
  lookAngle_ = fieldReal(r, 153, 6);
  if (!labelMatches(r, 183, " LOCATION =")) return false;
  extractField(locationLast_, r, 194, 17, true);
  if (!labelMatches(r, 640, "PRODUCT TYPE =") || !code(654, 18, kProductTypes, 4, productType_) ||
      !labelMatches(r, 672, " PRODUCT SIZE =") || !code(687, 10, kProductSizes, 3, productSize_) ||
      !labelMatches(r, 720, "TYPE OF PROCESSING =") || !code(740, 11, kProcessing, 3, typeOfProcessing_) ||
      !labelMatches(r, 751, " RESAMPLING =") || !code(764, 2, kResampling, 8, resampling_))
    return false;
  if (!labelMatches(r, 824, " PIXELS PER LINE =")) return false;
  pixelsPerLine_ = fieldInt(r, 842, 5);
  if (pixelsPerLine_ <= 0 || !labelMatches(r, 847, " LINES PER BAND =")) return false;
  linesPerBand_ = fieldInt(r, 864, 5);
  // The first line count sizes the band files in expectedBandSizes; this second one is the row
  // count FASTDataSet reports.
  linesPerBand2_ = fieldInt(r, 870, 5);
  if (linesPerBand_ <= 0 || linesPerBand2_ <= 0 || !labelMatches(r, 919, " REC SIZE  =")) return false;
  recordSize_ = fieldInt(r, 931, 9);
  if (!labelMatches(r, 940, " PIXEL SIZE =")) return false;
  pixelSize_ = fieldReal(r, 953, 6);
  if (!labelMatches(r, 960, "OUTPUT BITS PER PIXEL =")) return false;
  outputBits_ = fieldInt(r, 983, 2);
  if (outputBits_ != 8 || !labelMatches(r, 985, " ACQUIRED BITS PER PIXEL =")) return false;
  acquiredBits_ = fieldInt(r, 1011, 2);
  if (acquiredBits_ != 8 || !labelMatches(r, 1040, "BANDS PRESENT =")) return false;
  extractField(field, r, 1055, 32, false);
  char filtered[10];
  const int count = filterBandList(field, filtered);
  if (count < 1) return false;
  // Memory that runs out goes on to the entry point's guard, which tells the host.
  bands_.assign(static_cast<size_t>(count), FASTBandEntry());
  // As long as bands_, since validate may keep every band.
  validBands_.assign(static_cast<size_t>(count), FASTBandEntry());
  for (int i = 0; i < count; ++i) {
    char name[30];
    // Names stand in pairs 80 columns apart: bands 0, 1, 2 and 3 start at columns 1130, 1169, 1210
    // and 1249.
    extractField(name, r, bandNameColumn(i), 29, true);
    Velim::StringBuffer text(Velim::StringBuffer::bytesInString(name, Velim::StringBuffer::SingleByte), name,
                             Velim::StringBuffer::SingleByte);
    text.convertString(Velim::StringBuffer::defaultCharacterType());
    bands_[i].band = filtered[i];
    bands_[i].file = Velim::FileSpecifier(text);
  }
  return labelMatches(r, 1520, "REV         L7A");
}

void AdmHeader::expectedBandSizes(long long &smallest, long long &largest) const {
  // Widened before multiplying, as two five-digit numbers can exceed 32 bits. 6000 pixels by 5000
  // lines give 30,000,000 to 30,001,024 bytes.
  smallest = static_cast<long long>(pixelsPerLine_) * linesPerBand_;
  largest = smallest + std::min<long long>(linesPerBand_ - 1, 1024);
}

bool AdmHeader::isExpectedBandSize(long long size) const {
  long long smallest, largest;
  expectedBandSizes(smallest, largest);
  return size >= smallest && size <= largest;
}

// The answers are the Status values of FASTDataSet. Files that are not found do not count against
// the product: of 8 named bands with 6 found, 6 good sizes give 0, 5 give 3 and none gives 1.
int AdmHeader::validate(const Velim::FileSpecifier &header, FASTBandLocator *locator) {
  if (bandCount() < 1 || !locator) return 2;
  validCount_ = 0;
  int found = 0;
  for (const FASTBandEntry &entry : bands_) {
    Velim::FileSpecifier located;
    if (!locator->locateBandFile(entry.file, header, located)) continue;
    // Written ahead of the size test; the entry counts only once validCount_ moves past it,
    // otherwise the next band found overwrites it.
    validBands_[validCount_] = entry;
    ++found;
    LumenoStreamIo *stream = openReadStream(located);
    // A band file beyond the stream's positions cannot be measured, nor its rows read: not valid.
    if (stream && !stream->isBeyondPositions()) {
      // The position at the end of the file serves as its size.
      const int size = seekStream(stream, 0, SEEK_END);
      if (isExpectedBandSize(size)) ++validCount_;
    }
    closeStream(stream);
  }
  if (validCount_ == 0) return 1;
  return validCount_ == found ? 0 : 3;
}
