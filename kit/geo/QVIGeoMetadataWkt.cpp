// The two routes to WKT through GDAL's spatial-reference code: an EPSG code, and an internal projection
// description.
#include <cmath>
#include <string>

#include "QVGdalSession.h"
#include "QVIGeoMetadata.h"
#include "QVIGeoUtils.h"
#include "QVIProjectionTables.h"
#include "ogr_spatialref.h"

namespace Quovane {
namespace QVIGeoMetadata {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kWgs84SemiMajor = 6378137.0;
constexpr double kDefaultSemiMinor = 6356752.3;
const char *const kUnnamed = "unnamed";

double D(double radians) { return radians * kDegreesPerRadian; }

const char *orUnnamed(const char *text) { return text != nullptr ? text : kUnnamed; }

// Numbers that describe no projection GDAL can build become local systems named after the projection.
bool isLocalNumber(const QVIProjectionRecord &record) {
  return record.number == 15 || record.number > 20 || (record.number == 20 && record.parameters[12] <= 0);
}

// Applies the projection of the record's number; every number reaching here names one.
OGRErr setProjection(OGRSpatialReference &reference, const QVIProjectionRecord &record, double semiMajor) {
  const double *p = record.parameters;
  switch (record.number) {
    case 1:
      // GDAL takes zone 0 without complaint and then loses the projection.
      if (record.zone < 1 || record.zone > 60) return OGRERR_FAILURE;
      return reference.SetUTM(record.zone, p[3] >= 0);
    case 2: {
      // GDAL rewrites the storage behind the unit name it reports while it builds the zone, so the
      // name is copied first.
      const char *name = nullptr;
      const double factor = reference.GetLinearUnits(&name);
      const std::string unitName = name != nullptr ? name : "";
      const int zone = QVIProjectionTables::usgsZoneFromStoredCode(record.zone);
      if (zone == 0) return OGRERR_FAILURE;
      return reference.SetStatePlane(zone, std::fabs(semiMajor - kWgs84SemiMajor) < 1.0, unitName.c_str(), factor);
    }
    case 3:
      return reference.SetACEA(D(p[2]), D(p[3]), D(p[5]), D(p[4]), p[6], p[7]);
    case 4:
      return reference.SetLCC(D(p[2]), D(p[3]), D(p[5]), D(p[4]), p[6], p[7]);
    case 5:
      return reference.SetMercator(D(p[5]), D(p[4]), 1.0, p[6], p[7]);
    case 6:
      return reference.SetPS(D(p[5]), D(p[4]), 1.0, p[6], p[7]);
    case 7:
      return reference.SetPolyconic(D(p[5]), D(p[4]), p[6], p[7]);
    case 8:
      return reference.SetEC(D(p[2]), p[8] == 0 ? D(p[2]) : D(p[3]), D(p[5]), D(p[4]), p[6], p[7]);
    case 9:
      return reference.SetTM(D(p[5]), D(p[4]), p[2], p[6], p[7]);
    case 10:
      return reference.SetStereographic(D(p[5]), D(p[4]), 1.0, p[6], p[7]);
    case 11:
      return reference.SetLAEA(D(p[5]), D(p[4]), p[6], p[7]);
    case 12:
      return reference.SetAE(D(p[5]), D(p[4]), p[6], p[7]);
    case 13:
      return reference.SetGnomonic(D(p[5]), D(p[4]), p[6], p[7]);
    case 14:
      return reference.SetOrthographic(D(p[5]), D(p[4]), p[6], p[7]);
    case 16:
      return reference.SetSinusoidal(D(p[4]), p[6], p[7]);
    case 17:
      return reference.SetEquirectangular(D(p[5]), D(p[4]), p[6], p[7]);
    case 18:
      return reference.SetMC(0.0, D(p[4]), p[6], p[7]);
    case 19:
      return reference.SetVDG(D(p[4]), p[6], p[7]);
    case 20:
      return reference.SetHOM(D(p[5]), D(p[4]), D(p[3]), 0.0, p[2], p[6], p[7]);
    default:
      return OGRERR_FAILURE;
  }
}

QVStatusCode localToWkt(const char *name, const char *unitName, double factor, char **wkt) {
  OGRSpatialReference reference;
  if (reference.SetLocalCS(orUnnamed(name)) != OGRERR_NONE ||
      reference.SetLinearUnits(unitName, factor) != OGRERR_NONE) {
    return QV_STATUS_FAILURE;
  }
  return exportWkt(reference, wkt, QV_STATUS_FAILURE);
}

QVStatusCode recordToWkt(const QVIProjectionRecord &record, const char *unitName, double factor, char **wkt) {
  if (record.typeFlag == 1 || isLocalNumber(record)) return localToWkt(record.projectionName, unitName, factor, wkt);
  OGRSpatialReference reference;
  if (record.number != 0) {
    if (reference.SetProjCS(orUnnamed(record.projectionName)) != OGRERR_NONE ||
        reference.SetLinearUnits(unitName, factor) != OGRERR_NONE) {
      return QV_STATUS_FAILURE;
    }
  }
  const double a = record.semiMajorAxis != 0 ? record.semiMajorAxis : kWgs84SemiMajor;
  const double b = record.semiMinorAxis != 0 ? record.semiMinorAxis : kDefaultSemiMinor;
  // Equal axes describe a sphere, which GDAL writes as inverse flattening 0; an infinite value would give
  // a WKT that GDAL cannot read back.
  const double inverseFlattening = b < a ? 1.0 / (1.0 - b / a) : 0.0;
  const char *datum = orUnnamed(record.spheroidName);
  if (record.number != 0 && setProjection(reference, record, a) != OGRERR_NONE) return QV_STATUS_FAILURE;
  // A state plane zone brings its own datum; every other system gets the file's spheroid. GDAL gives a
  // new projected system a WGS 84 base at once, so that base is always replaced.
  if (record.number != 2 && reference.SetGeogCS(datum, datum, datum, a, inverseFlattening) != OGRERR_NONE) {
    return QV_STATUS_FAILURE;
  }
  return exportWkt(reference, wkt, QV_STATUS_FAILURE);
}

}  // namespace

QVStatusCode epsgToWkt(uint16_t code, char **wkt) {
  *wkt = nullptr;
  QVStatusCode status = QVIGeoUtils::checkGdalData();
  if (status != QV_STATUS_SUCCESS) return status;
  QVGdalSession session;
  if ((status = session.getStatus()) != QV_STATUS_SUCCESS) return status;
  OGRSpatialReference reference;
  if (reference.importFromEPSG(code) != OGRERR_NONE || reference.Validate() != OGRERR_NONE) {
    return QV_STATUS_WKT_FROM_EPSG_FAILED;
  }
  return exportWkt(reference, wkt, QV_STATUS_WKT_FROM_EPSG_FAILED);
}

QVStatusCode projectionToWkt(const QVIProjectionRecord *projection, const QVIMapInfoRecord *mapInfo, char **wkt) {
  *wkt = nullptr;
  QVStatusCode status = QVIGeoUtils::checkGdalData();
  if (status != QV_STATUS_SUCCESS) return status;
  if (projection == nullptr && mapInfo == nullptr) return QV_STATUS_FAILURE;
  QVGdalSession session;
  if ((status = session.getStatus()) != QV_STATUS_SUCCESS) return status;
  const bool named = mapInfo != nullptr && mapInfo->unitName != nullptr;
  const char *unitName = named ? mapInfo->unitName : "Meter";
  const double factor = named ? QVIProjectionTables::metresPerUnit(unitName) : 1.0;
  if (projection == nullptr) return localToWkt(mapInfo->projectionName, unitName, factor, wkt);
  return recordToWkt(*projection, unitName, factor, wkt);
}

}  // namespace QVIGeoMetadata
}  // namespace Quovane
