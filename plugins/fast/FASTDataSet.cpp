/*
 * Loads a whole FAST header into memory, hands its three records to their parsers and then
 * validates them in turn, all within the constructor. Afterwards the object only answers queries,
 * and getStatus tells whether the answers can be used.
 */
#include "FASTDataSet.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "LumenoStreamFunctions.h"

// The status stays BadHeader unless the header was read and names a band. The administrative
// record is validated first, and each later record only while the status is still Valid, so the
// first other result is the one kept.
FASTDataSet::FASTDataSet(FASTBandLocator *locator, const Velim::FileSpecifier &header, int bandKind)
    : header_(header), bandKind_(bandKind), parsed_(false), status_(BadHeader) {
  parsed_ = readHeader();
  if (!parsed_ || adm_.bandCount() < 1) return;
  status_ = adm_.validate(header_, locator);
  if (status_ == Valid) status_ = radio_.validate(header_, locator);
  if (status_ == Valid) status_ = geo_.validate(header_, locator);
}

FASTDataSet::~FASTDataSet() = default;

bool FASTDataSet::readHeader() {
  LumenoStreamIo *stream = openReadStream(header_);
  if (!stream) return false;
  seekStream(stream, 0, SEEK_END);
  const int size = tellStream(stream);
  // The size is taken at the end; the text is read from the start.
  if (size < 1 || size > kMaxHeaderBytes || seekStream(stream, 0, SEEK_SET) != 0) {
    closeStream(stream);
    return false;
  }
  // Zero-filled beyond the text, so a short header reads zeros where its records end.
  std::vector<char> text;
  try {
    text.assign(static_cast<size_t>(std::max(size, 3 * FASTHeader::kRecordBytes)) + 1, 0);
  } catch (const std::bad_alloc &) {
    // Memory that runs out goes on to the entry point's guard, which tells the host.
    closeStream(stream);
    throw;
  }
  // A short read rejects the header instead of parsing a partly filled text.
  const int got = readStream(stream, size, text.data());
  closeStream(stream);
  if (got != size) return false;
  // Carriage returns would shift the fixed columns of the records. Removing them closes the gaps,
  // and the freed tail is zeroed: the six bytes of "AB\r\nCD" become "AB\nCD" and one zero.
  const auto end = std::remove(text.begin(), text.begin() + size, '\r');
  std::fill(end, text.begin() + size, 0);
  return adm_.loadRecord(text.data(), 0) && radio_.loadRecord(text.data(), FASTHeader::kRecordBytes) &&
         geo_.loadRecord(text.data(), 2 * FASTHeader::kRecordBytes);
}

void FASTDataSet::getSize(int &rows, int &columns) const {
  rows = adm_.linesPerBand2();
  columns = adm_.pixelsPerLine();
}

Velim::Vector2d FASTDataSet::resolution() const { return Velim::Vector2d(adm_.pixelSize(), adm_.pixelSize()); }

Velim::Point3d FASTDataSet::insertionPoint() const {
  const FASTGeoPoint &corner = geo_.point(GeoHeader::LowerLeft);
  return Velim::Point3d(corner.easting, corner.northing, 0);
}

// Radiometric entries follow the header's band order, not the list of valid bands, so the band is
// matched by its character. With bands 1, 2 and 3 named and 2 not valid, valid index 1 is band 3
// and takes entry 2. On false, bias and gain are left untouched.
bool FASTDataSet::getBiasGain(int validIndex, double &bias, double &gain) const {
  if (adm_.bandCount() < 1 || validIndex < 0 || validIndex >= adm_.validBandCount()) return false;
  const char band = bandCharacter(validIndex);
  for (int i = 0; i < adm_.bandCount() && i < RadioHeader::kEntries; ++i) {
    if (adm_.band(i).band == band) {
      bias = radio_.bias(i);
      gain = radio_.gain(i);
      return true;
    }
  }
  return false;
}
