// The coordinate-system metadata of the EPSG and internal-projection routes: reading it into the
// records that the translation takes, and removing it.
#include "QVIGeoMetadata.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "QVIMetadataDatabase.h"
#include "QVIMetadataTypedAccess.h"

namespace Quovane {
namespace QVIGeoMetadata {

namespace {

// Removes those of the named items that are present, in order; the first failure ends it.
QVStatusCode removePresent(QVIMetadataDatabase &database, std::initializer_list<const char *> names) {
  for (const char *name : names) {
    if (!database.hasItem(name)) continue;
    const QVStatusCode status = database.removeItem(name);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

// A 16-bit item of either signedness, read as signed: zones south of the equator may be stored negative.
int32_t readSigned16(const QVIMetadataDatabase &database, const char *name) {
  int16_t value = 0;
  if (getMetadataScalar(database, name, value) == QV_STATUS_SUCCESS) return value;
  uint16_t stored = 0;
  if (getMetadataScalar(database, name, stored) == QV_STATUS_SUCCESS) return static_cast<int16_t>(stored);
  return 0;
}

void readParameters(const QVIMetadataDatabase &database, double (&parameters)[QVIProjectionRecord::kParameterCount]) {
  const QVIMetadataItem *item = nullptr;
  if (findMetadataItem(database, kParameters, QVI_METADATA_FLOAT64, item) != QV_STATUS_SUCCESS) return;
  // Values beyond the fifteen a projection takes are ignored.
  const size_t count = std::min<size_t>(item->getNumElements(), QVIProjectionRecord::kParameterCount);
  uint32_t numDims = 0;
  const uint32_t *dims = nullptr;
  const double *values = static_cast<const double *>(item->getArrayData(numDims, dims));
  std::copy(values, values + count, parameters);
}

}  // namespace

QVStatusCode removeEpsgCode(QVIMetadataDatabase &database) {
  return removePresent(database, {kProjectedCsType, kHorizontalDatum, kImageHorizontalUnits});
}

QVStatusCode epsgMetadataToWkt(const QVIMetadataDatabase &database, char **wkt) {
  *wkt = nullptr;
  // All three are required, though only the projected system's code is translated.
  uint16_t values[3] = {};
  const char *names[3] = {kProjectedCsType, kHorizontalDatum, kImageHorizontalUnits};
  for (int i = 0; i < 3; ++i) {
    const QVStatusCode status = getMetadataScalar(database, names[i], values[i]);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return epsgToWkt(values[0], wkt);
}

QVStatusCode removeInternalProjection(QVIMetadataDatabase &database) {
  return removePresent(database, {kProjectionName, kUnits, kProjectionType, kProjectionNumber, kZone, kParameters,
                                  kSpheroidName, kSemiMajor, kSemiMinor, kEccentricity, kRadius});
}

QVStatusCode internalProjectionToWkt(const QVIMetadataDatabase &database, char **wkt) {
  // Items that are absent or of another type leave their fields empty.
  QVIMapInfoRecord mapInfo;
  getMetadataScalar(database, kProjectionName, mapInfo.projectionName);
  getMetadataScalar(database, kUnits, mapInfo.unitName);
  if (!database.hasItem(kProjectionType)) return projectionToWkt(nullptr, &mapInfo, wkt);

  QVIProjectionRecord projection;
  const char *type = nullptr;
  getMetadataScalar(database, kProjectionType, type);
  projection.typeFlag = type != nullptr && strcmp(type, "Internal") == 0 ? 1 : 0;
  uint16_t number = 0;
  getMetadataScalar(database, kProjectionNumber, number);
  projection.number = number;
  projection.projectionName = mapInfo.projectionName;
  projection.zone = readSigned16(database, kZone);
  readParameters(database, projection.parameters);
  getMetadataScalar(database, kSpheroidName, projection.spheroidName);
  getMetadataScalar(database, kSemiMajor, projection.semiMajorAxis);
  getMetadataScalar(database, kSemiMinor, projection.semiMinorAxis);
  getMetadataScalar(database, kEccentricity, projection.eccentricitySquared);
  getMetadataScalar(database, kRadius, projection.radius);
  return projectionToWkt(&projection, &mapInfo, wkt);
}

}  // namespace QVIGeoMetadata
}  // namespace Quovane
