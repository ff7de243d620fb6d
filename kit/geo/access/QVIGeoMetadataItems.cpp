/*
 * Tests which coordinate-system items a metadata database holds, by name alone; the items' values
 * are not looked at.
 */
#include "QVIGeoMetadataItems.h"

#include <cstring>
#include <initializer_list>

#include "QVIMetadataItem.h"

namespace Quovane {
namespace QVIGeoMetadata {

namespace {

// A text shorter than the prefix fails at its terminator, so strncmp does not read past it.
bool startsWith(const char *text, const char *prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

}  // namespace

bool isGeoTiffKeyItem(const char *name) {
  return startsWith(name, kGeoTiffNumPrefix) || startsWith(name, kGeoTiffCharPrefix);
}

bool hasGeoTiffKeys(const QVIMetadataDatabase &database) {
  for (uint32_t i = 0; i < database.getItemCount(); ++i) {
    const QVIMetadataItem *item = nullptr;
    // The item is used only after a successful lookup; an index that fails is passed over.
    if (database.getItemByIndex(i, item) == QV_STATUS_SUCCESS && isGeoTiffKeyItem(item->getName())) return true;
  }
  return false;
}

bool hasEpsgCode(const QVIMetadataDatabase &database) {
  return database.hasItem(kProjectedCsType) || database.hasItem(kHorizontalDatum) ||
         database.hasItem(kImageHorizontalUnits);
}

bool hasInternalProjection(const QVIMetadataDatabase &database) {
  if (database.hasItem(kProjectionName) && database.hasItem(kUnits)) return true;
  // Without the name and units pair, one missing item of these nine rules the record out. The
  // units are not among them.
  for (const char *name : {kProjectionType, kProjectionNumber, kZone, kParameters, kSpheroidName, kSemiMajor,
                           kSemiMinor, kEccentricity, kRadius}) {
    if (!database.hasItem(name)) return false;
  }
  return true;
}

}  // namespace QVIGeoMetadata
}  // namespace Quovane
