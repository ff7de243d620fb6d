/*
 * Fills a correlation in two independent steps: place turns an upper-left corner and a square
 * pixel size into the host's insertion point and resolution, and describe turns header texts into
 * a description kept in the object. Datum and system names are matched without regard to case, the
 * units text exactly. The description getter answers false until describe has run.
 */
#include "DoqCorrelation.h"

#include <strings.h>

#include <cstring>

#include "HostCallGuard.h"
#include "velimcore/CorrelationCSInfo.h"

namespace {

// A text without data reads as empty, so the comparisons do not get a null pointer.
const char *eightBitText(const Velim::StringBuffer &text) {
  return text.data() ? static_cast<const char *>(text.data()) : "";
}

bool equalsNoCase(const Velim::StringBuffer &text, const char *wanted) {
  return strcasecmp(eightBitText(text), wanted) == 0;
}

}  // namespace

DoqCorrelation::DoqCorrelation(const DoqLabel &label) : DoqPropertyOf(label, false) {}

void DoqCorrelation::place(double x, double y, int rows, int columns, double resolution,
                           const Velim::StringBuffer &units) {
  // The insertion point is the lower-left corner: y 5000 with 100 rows of 2.0 gives 4800.
  setInsertionPoint(Velim::Point3d(x, y - rows * resolution, 0.0));
  // The frame's size: none for a header that gives it no pixels.
  if (rows > 0 && columns > 0) setImageSize(columns, rows);
  setResolution(Velim::Vector2d(resolution, resolution));
  setResolutionUnits(std::strcmp(eightBitText(units), "METERS") == 0 ? Velim::UnitsMeters : Velim::UnitsUnknown);
  setValid(true);
}

int DoqCorrelation::datumCode(const Velim::StringBuffer &datum) {
  static const char *const kDatums[] = {"NAD27", "NAD83", "WGS72", "WGS84", "Old Hawaii Datum", "Puerto Rico Datum"};
  for (int i = 0; i < 6; ++i)
    if (equalsNoCase(datum, kDatums[i])) return i + 1;
  return 0;
}

void DoqCorrelation::describe(const Velim::StringBuffer &datum, const Velim::StringBuffer &system, int zone) {
  const int code = datumCode(datum);
  if (equalsNoCase(system, "UTM"))
    Velim::CorrelationCSInfo::getDescZoneNum(description_, code, 2, zone);
  else if (equalsNoCase(system, "Geographic"))
    Velim::CorrelationCSInfo::getDescGeo(description_, code);
  else
    Velim::CorrelationCSInfo::getDescUnknown(description_, code);
  hasDescription_ = true;
}

// `out` is overwritten even when the answer is false.
bool DoqCorrelation::getCoordinateSystemDescription(Velim::StringBuffer &out) const {
  return PluginFrame::guardHostCall(false, [&] {
    out = description_;
    return hasDescription_;
  });
}
