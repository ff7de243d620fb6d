/*
 * Turns the parsed header of a data set into the list of properties the host sees for one band.
 * buildFASTPropertySet checks the band index, then fill appends the properties one after another,
 * so the order of its statements is the order of the set. Values that describe the product are the
 * same for each band; the correlation, band type, file name, bias and gain depend on the band. The
 * small helpers convert header texts and characters into what the property constructors take.
 */
#include "FASTPropertySetIterator.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "FASTCorrelation.h"
#include "FASTDataSet.h"
#include "FASTProperties.h"
#include "PropertyAppend.h"
#include "win32layer.h"

namespace {

Velim::StringBuffer singleByteText(const char *text) {
  return Velim::StringBuffer(Velim::StringBuffer::bytesInString(text, Velim::StringBuffer::SingleByte), text,
                             Velim::StringBuffer::SingleByte);
}

// Name and extension of the band file, without its folder.
Velim::StringBuffer bandFileName(const Velim::FileSpecifier &bandFile) {
  Velim::StringBuffer path = bandFile.string();
  // Works on a copy, so the caller's specifier keeps its own character type; the text is read as
  // wide characters afterwards.
  path.convertString(Velim::StringBuffer::defaultCharacterType());
  const auto *text = static_cast<const WCHAR *>(path.data());
  WCHAR name[_MAX_FNAME], ext[_MAX_EXT], joined[_MAX_PATH];
  // A path that is null, doesn't split or doesn't join gives an empty name, and the property is
  // still appended.
  if (!text || _wsplitpath_s(text, nullptr, 0, nullptr, 0, name, _MAX_FNAME, ext, _MAX_EXT) != 0 ||
      _wmakepath_s(joined, _MAX_PATH, nullptr, nullptr, name, ext) != 0)
    joined[0] = 0;
  return Velim::StringBuffer(Velim::StringBuffer::bytesInString(joined, Velim::StringBuffer::Wide), joined,
                             Velim::StringBuffer::Wide);
}

// Maps a band character to its position in the nine-member band type list: '1' to '5' give 0 to 4,
// then '7', 'L' and 'H' give 5 to 7. Anything else, '6' included, gives the last member, 8.
int bandTypeIndex(char band) {
  if (band >= '1' && band <= '5') return band - '1';
  switch (band) {
    case '7':
      return 5;
    case 'L':
      return 6;
    case 'H':
      return 7;
    default:
      return 8;
  }
}

// The integer of characters first to first + count - 1 (counting from 1) of a text.
int digitsAt(const std::string &text, size_t first, size_t count) {
  // The size test keeps substr from throwing when the text ends before the field; such a field
  // counts as 0.
  return first - 1 < text.size() ? std::atoi(text.substr(first - 1, count).c_str()) : 0;
}

template <class Property, class Value>
void appendNumber(FASTPropertySetIterator &set, Value value) {
  PluginFrame::appendProperty(set, Property(value, value, value));
}

void fill(FASTPropertySetIterator &set, const Velim::FileSpecifier &bandFile, const FASTDataSet &data, int band) {
  const AdmHeader &adm = data.adm();
  const GeoHeader &geo = data.geo();
  PluginFrame::appendProperty(set, FASTSampleFormat(0));
  PluginFrame::appendProperty(set, FASTCorrelation(data, band));
  // Nine names run from 25237 to 25245. The description step is 0, so the members share text
  // 25236.
  PluginFrame::appendProperty(set, FASTBandType(bandTypeIndex(data.bandCharacter(band)), 9, 25237, 1, 25236, 0));
  PluginFrame::appendProperty(set, FASTBandFilenameProperty(bandFileName(bandFile), 260));
  // Names and descriptions alternate in the resources here, hence both steps are 2: member 0 uses
  // 25110 and 25111, member 30 uses 25170 and 25171.
  PluginFrame::appendProperty(set, FASTMapProjectionType(geo.mapProjection(), 31, 25110, 2, 25111, 2));
  PluginFrame::appendProperty(set, FASTEllipsoid(singleByteText(geo.ellipsoid()), 19));
  PluginFrame::appendProperty(set, FASTDatum(singleByteText(geo.datum()), 7));
  // FASTUSGSParams reads 15 entries of this array, so kParams must not drop below that. It stores
  // the texts in its own slots, so the array can go once the property is built.
  const char *params[GeoHeader::kParams];
  for (int i = 0; i < GeoHeader::kParams; ++i) params[i] = geo.usgsParam(i);
  PluginFrame::appendProperty(set, FASTUSGSParams(params));
  appendNumber<FASTZoneNum>(set, geo.zone());
  appendNumber<FASTCenterPixelNumber>(set, geo.centerPixel());
  appendNumber<FASTCenterLineNumber>(set, geo.centerLine());
  appendNumber<FASTOffset>(set, geo.offset());
  appendNumber<FASTOrientationAngle>(set, geo.orientation());
  appendNumber<FASTSunElevationAngle>(set, geo.sunElevation());
  appendNumber<FASTSunAzimuthAngle>(set, geo.sunAzimuth());
  // Room for the whole 20-character request id and its terminator.
  PluginFrame::appendProperty(set, FASTReqId(singleByteText(adm.requestId()), 21));
  PluginFrame::appendProperty(set, FASTLocationFirst(singleByteText(adm.locationFirst()), 19));
  const std::string date = adm.acquisitionDate();
  // A date text of 20010704 is passed on as 2001, 7 and 4.
  PluginFrame::appendProperty(
      set, FASTAcquisitionDateFirst(digitsAt(date, 1, 4), digitsAt(date, 5, 2), digitsAt(date, 7, 2)));
  appendNumber<FASTLookAngle>(set, adm.lookAngle());
  PluginFrame::appendProperty(set, FASTLocationLast(singleByteText(adm.locationLast()), 19));
  PluginFrame::appendProperty(set, FASTProductType(adm.productType(), 4, 25204, 1, 25203, 0));
  PluginFrame::appendProperty(set, FASTProductSize(adm.productSize(), 3, 25210, 1, 25209, 0));
  PluginFrame::appendProperty(set, FASTTypeOfProcessing(adm.typeOfProcessing(), 3, 25215, 1, 25214, 0));
  PluginFrame::appendProperty(set, FASTResampling(adm.resampling(), 8, 25220, 1, 25219, 0));
  double bias = 0, gain = 0;
  // Without a bias and gain for the band both properties are left out, so the set is two shorter
  // and they must not be expected at a fixed place.
  if (data.getBiasGain(band, bias, gain)) {
    appendNumber<FASTBias>(set, bias);
    appendNumber<FASTGain>(set, gain);
  }
}

}  // namespace

FASTPropertySetIterator::~FASTPropertySetIterator() = default;

FASTPropertySetIterator *buildFASTPropertySet(const Velim::FileSpecifier &bandFile, const FASTDataSet *dataSet,
                                              int bandIndex) {
  // The index counts valid bands from 0, so an index equal to the count is already refused.
  if (!dataSet || bandIndex < 0 || bandIndex >= dataSet->validBandCount()) return nullptr;
  // Holds the set while fill runs, so an exception there frees it; release hands it to the caller
  // only when it is complete.
  auto set = std::make_unique<FASTPropertySetIterator>();
  fill(*set, bandFile, *dataSet, bandIndex);
  return set.release();
}
