/*
 * Builds the geo-correlation of a band once, from an already read data set, and keeps the
 * coordinate-system description for later queries. The constructor translates the header's datum
 * text and projection index into the host's numbers, then asks the host for an EPSG code and a
 * description. Clones carry the finished description, so they need no data set.
 */
#include "FASTCorrelation.h"

#include "FASTDataSet.h"
#include "HostCallGuard.h"
#include "velimcore/CorrelationCSInfo.h"
#include "win32layer.h"

namespace {

// Selects the entry in FASTCustomProperty's table that is optional, context-sensitive and sets no
// level.
constexpr int kIndex = 25;
constexpr int kProjectionUTM = 26;
constexpr int kProjectionStatePlane = 23;
constexpr int kSystemUTM = 2;
constexpr int kSystemStatePlane = 3;

}  // namespace

// Codes are table positions plus 1, leaving 0 for unknown: "nad83" gives 2 and "WGS84" gives 4.
// Five characters are enough to tell the six names apart.
int FASTCorrelation::datumCode(const char *datum) {
  const char *const names[] = {"NAD27", "NAD83", "WGS72", "WGS84", "OldHawaii", "PuertoRico"};
  for (int i = 0; i < 6; ++i) {
    if (_strnicmp(datum, names[i], 5) == 0) return i + 1;
  }
  return 0;
}

int FASTCorrelation::systemCode(int projection) {
  if (projection == kProjectionUTM) return kSystemUTM;
  return projection == kProjectionStatePlane ? kSystemStatePlane : 0;
}

FASTCorrelation::FASTCorrelation(const FASTDataSet &dataSet, int) : FASTCustomProperty(kIndex) {
  describeFASTProperty(*this, kIndex);
  setInsertionPoint(dataSet.insertionPoint());
  setScale(FASTDataSet::scale());
  setRotation(FASTDataSet::rotation());
  setResolution(dataSet.resolution());
  setResolutionUnits(FASTDataSet::resolutionUnits());
  int rows = 0, columns = 0;
  dataSet.getSize(rows, columns);
  // Columns go first here, while getSize delivers rows first.
  setImageSize(columns, rows);
  setValid(true);

  const GeoHeader &geo = dataSet.geo();
  const int datum = datumCode(geo.datum());
  const int system = systemCode(geo.mapProjection());
  // The code is present only when the host knows it.
  int epsg = 0;
  if (Velim::CorrelationCSInfo::getHorizontalEPSG(datum, system, geo.zone(), 0, epsg)) setHorizontalEPSG(epsg);
  if (system == kSystemUTM) {
    Velim::CorrelationCSInfo::getDescZoneNum(description_, datum, kSystemUTM, geo.zone());
  } else if (system == kSystemStatePlane) {
    // The header's zone is a USGS number; the description wants the host's own state plane
    // enumeration, so it is converted first.
    int statePlaneZone = 0;
    Velim::CorrelationCSInfo::getStatePlaneEnumFromUSGSNum(geo.zone(), statePlaneZone);
    Velim::CorrelationCSInfo::getDescStatePlane(description_, datum, statePlaneZone);
  } else {
    Velim::CorrelationCSInfo::getDescGeo(description_, datum);
  }
}

FASTCorrelation::~FASTCorrelation() = default;

Velim::FormatCodecPropertyInterface *FASTCorrelation::clone() const {
  return PluginFrame::guardHostCall<Velim::FormatCodecPropertyInterface *>(nullptr,
                                                                           [&] { return new FASTCorrelation(*this); });
}

// Holds for every projection, because each branch of the constructor asks the host for a
// description, the last one for a geographic system.
bool FASTCorrelation::hasCoordinateSystemDescription() const { return true; }

bool FASTCorrelation::getCoordinateSystemDescription(Velim::StringBuffer &out) const {
  return PluginFrame::guardHostCall(false, [&] {
    out = description_;
    return true;
  });
}
