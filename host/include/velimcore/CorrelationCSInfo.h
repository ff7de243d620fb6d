// The host's coordinate-system knowledge: EPSG codes and wide description texts for the datum and
// system numbers the codecs pass. Each helper writes its output only when it answers true.
// Datums: 0 unknown, 1 NAD27, 2 NAD83, 3 WGS72, 4 WGS84, 5 Old Hawaii, 6 Puerto Rico.
// Systems: 0 geographic or other, 2 UTM, 3 state plane.
#pragma once

#include "velimcore/StringBuffer.h"

namespace Velim {

class VELIM_API CorrelationCSInfo {
 public:
  // UTM: NAD27 26700 + zone, NAD83 26900 + zone, WGS72 32200 + zone, WGS84 32600 + zone (hemisphere
  // 1, south, adds 100 for the WGS datums); geographic: 4267, 4269, 4322, 4326.
  static bool getHorizontalEPSG(int datum, int system, int zone, int hemisphere, int &epsg);
  // "UTM zone 12, NAD83" for system 2; "State plane zone 3101, NAD27" for system 3.
  static bool getDescZoneNum(StringBuffer &text, int datum, int system, int zone);
  // The host's state-plane number for a USGS zone number (101 to 5400): 20000 + the zone.
  static bool getStatePlaneEnumFromUSGSNum(int usgsZone, int &statePlaneZone);
  static bool getDescStatePlane(StringBuffer &text, int datum, int statePlaneZone);
  // "Geographic, WGS84".
  static bool getDescGeo(StringBuffer &text, int datum);
  // "Unknown coordinate system, NAD83".
  static bool getDescUnknown(StringBuffer &text, int datum);
};

}  // namespace Velim
