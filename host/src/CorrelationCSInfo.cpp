/*
 * Answers coordinate-system questions by arithmetic on datum, system and zone codes, giving EPSG
 * numbers and short wide-text descriptions. Each public query first records its name and integer
 * arguments in a process-wide log, so queries that then fail are logged too. A false return leaves
 * the output argument as it was. One mutex guards the log, and its reader hands out a copy that
 * later calls don't change.
 */
#include "velimcore/CorrelationCSInfo.h"

#include <mutex>
#include <string>

#include "velimcore/TestHooks.h"

namespace Velim {

namespace {
enum { DatumUnknown = 0, DatumNAD27 = 1, DatumNAD83 = 2, DatumWGS72 = 3, DatumWGS84 = 4, DatumCount = 7 };
enum { SystemGeographic = 0, SystemUTM = 2, SystemStatePlane = 3 };
// A state plane code is the USGS zone plus this base: zone 101 becomes 20101.
const int statePlaneBase = 20000;
const int firstUSGSZone = 101;
const int lastUSGSZone = 5400;

// Indexed by datum code, so the order must follow the codes. Codes 5 and 6 have names here but get
// no EPSG number below.
const char *const datumNames[DatumCount] = {"unknown datum", "NAD27",      "NAD83",      "WGS72",
                                            "WGS84",         "Old Hawaii", "Puerto Rico"};

std::mutex logMutex;
// The local static is built on first use, so the log is ready even if another file's static
// initialiser makes a query.
std::vector<testing::CSInfoCall> &callLog() {
  static std::vector<testing::CSInfoCall> log;
  return log;
}

void record(const char *function, std::vector<int> arguments) {
  std::lock_guard<std::mutex> hold(logMutex);
  callLog().push_back(testing::CSInfoCall{function, std::move(arguments)});
}

bool knownDatum(int datum) { return datum >= 0 && datum < DatumCount; }

// Writes "<what>, <datum>" as wide text.
bool describe(StringBuffer &text, const std::string &what, int datum) {
  // Must come before the lookup, since the datum is used directly as an index into datumNames.
  if (!knownDatum(datum)) return false;
  text = StringBuffer::fromUtf8(what + ", " + datumNames[datum]);
  text.convertString(StringBuffer::Wide);
  return true;
}
}  // namespace

std::vector<testing::CSInfoCall> testing::correlationCSInfoCalls() {
  std::lock_guard<std::mutex> hold(logMutex);
  return callLog();
}

void testing::clearCorrelationCSInfoCalls() {
  std::lock_guard<std::mutex> hold(logMutex);
  callLog().clear();
}

bool CorrelationCSInfo::getHorizontalEPSG(int datum, int system, int zone, int hemisphere, int &epsg) {
  record("getHorizontalEPSG", {datum, system, zone, hemisphere});
  // Added for WGS72 and WGS84 only: zone 33 on WGS84 gives 32633, or 32733 when hemisphere is 1.
  // The NAD branches ignore the hemisphere.
  int south = hemisphere == 1 ? 100 : 0;
  // A UTM zone outside 1 to 60 skips this block and reaches the final false.
  if (system == SystemUTM && zone >= 1 && zone <= 60) {
    switch (datum) {
      case DatumNAD27:
        epsg = 26700 + zone;
        return true;
      case DatumNAD83:
        epsg = 26900 + zone;
        return true;
      case DatumWGS72:
        epsg = 32200 + south + zone;
        return true;
      case DatumWGS84:
        epsg = 32600 + south + zone;
        return true;
      default:
        return false;
    }
  }
  if (system == SystemGeographic) {
    switch (datum) {
      case DatumNAD27:
        epsg = 4267;
        return true;
      case DatumNAD83:
        epsg = 4269;
        return true;
      case DatumWGS72:
        epsg = 4322;
        return true;
      case DatumWGS84:
        epsg = 4326;
        return true;
      default:
        return false;
    }
  }
  return false;
}

bool CorrelationCSInfo::getDescZoneNum(StringBuffer &text, int datum, int system, int zone) {
  record("getDescZoneNum", {datum, system, zone});
  if (system == SystemUTM) return describe(text, "UTM zone " + std::to_string(zone), datum);
  if (system == SystemStatePlane) return describe(text, "State plane zone " + std::to_string(zone), datum);
  return false;
}

bool CorrelationCSInfo::getStatePlaneEnumFromUSGSNum(int usgsZone, int &statePlaneZone) {
  record("getStatePlaneEnumFromUSGSNum", {usgsZone});
  if (usgsZone < firstUSGSZone || usgsZone > lastUSGSZone) return false;
  statePlaneZone = statePlaneBase + usgsZone;
  return true;
}

bool CorrelationCSInfo::getDescStatePlane(StringBuffer &text, int datum, int statePlaneZone) {
  record("getDescStatePlane", {datum, statePlaneZone});
  // Reverses getStatePlaneEnumFromUSGSNum: 20101 becomes 101 again. A plain USGS number passed by
  // mistake turns negative here and is refused by the range check.
  int zone = statePlaneZone - statePlaneBase;
  if (zone < firstUSGSZone || zone > lastUSGSZone) return false;
  return describe(text, "State plane zone " + std::to_string(zone), datum);
}

bool CorrelationCSInfo::getDescGeo(StringBuffer &text, int datum) {
  record("getDescGeo", {datum});
  return describe(text, "Geographic", datum);
}

bool CorrelationCSInfo::getDescUnknown(StringBuffer &text, int datum) {
  record("getDescUnknown", {datum});
  return describe(text, "Unknown coordinate system", datum);
}

}  // namespace Velim
