// GeoTIFF key items: between metadata items, the key list, the GeoTIFF tags of a QVTiffDirectory and
// libgeotiff, and the minimal TIFF that carries them.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "QVGdalSession.h"
#include "QVGeoKeyList.h"
#include "QVGeoTiffHandle.h"
#include "QVGeoTiffTagMethods.h"
#include "QVIGeoMetadata.h"
#include "QVIGeoCoord.h"
#include "QVIGeoUtils.h"
#include "QVIMetadataReadAccessor.h"
#include "QVIMetadataTypedAccess.h"
#include "QVUtilException.h"
#include "geo_normalize.h"

namespace Quovane {
namespace QVIGeoMetadata {

namespace {

// sizeof counts the terminator, which is no part of the prefix.
const size_t kNumPrefixLength = sizeof kGeoTiffNumPrefix - 1;

bool startsWith(const char *text, const char *prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// The key id an item name stands for: the number after "GEOTIFF_NUM::", or a legacy name; -1 for none.
int32_t keyIdOfItem(const char *name) {
  if (strcmp(name, "GEO::ModelTypeGeoKey") == 0) return 1024;
  if (strcmp(name, "GEO::ProjectedCSTypeGeoKey") == 0) return 3072;
  if (strcmp(name, "GEO::PCSCitationGeoKey") == 0) return 3073;
  if (!startsWith(name, kGeoTiffNumPrefix)) return -1;
  const char *digits = name + kNumPrefixLength;
  // strtoul would skip blanks and take a sign, so " 5" and "-1" have to be turned away before it
  // runs.
  if (*digits < '0' || *digits > '9') return -1;
  char *end = nullptr;
  // strtoul sets errno on overflow but never clears it, so an older error would otherwise look
  // like its own.
  errno = 0;
  // "GEOTIFF_NUM::1025::GTRasterTypeGeoKey" and "GEOTIFF_NUM::1025" both give 1025, while
  // "GEOTIFF_NUM::70000" and "GEOTIFF_NUM::1025x" give -1.
  const unsigned long id = strtoul(digits, &end, 10);
  // A number that does not fit a key id, or is followed by anything but the key's name, names no key.
  if (errno != 0 || id > UINT16_MAX || (*end != '\0' && !startsWith(end, "::"))) return -1;
  return static_cast<int32_t>(id);
}

// libgeotiff's names come from static buffers for unknown ids, so they are read under the GDAL mutex.
std::string keyName(uint16_t id) {
  // The returned string is built before the lock is destroyed, so the static buffer is copied
  // while the mutex is still held.
  QVGdalLock lock;
  return GTIFKeyName(static_cast<geokey_t>(id));
}

// Looks up the text for one value of a key and copies it under the mutex, as keyName does.
std::string valueName(uint16_t id, uint16_t value) {
  QVGdalLock lock;
  return GTIFValueName(static_cast<geokey_t>(id), value);
}

// Stores a key under its number and name, as in "GEOTIFF_NUM::1025::GTRasterTypeGeoKey", so that
// keyIdOfItem can find the id again. A single SHORT also gets a second item with its value in
// words.
QVStatusCode keyToItems(const QVGeoKey &key, QVIMetadataDatabase &database) {
  const std::string name = keyName(key.id);
  const std::string numName = kGeoTiffNumPrefix + std::to_string(key.id) + "::" + name;
  const uint32_t count = key.count;
  switch (key.type) {
    case QV_TIFF_ASCII:
      // The bytes can pass as a C string because keyFromField ends every ASCII key with a zero
      // byte.
      return setMetadataScalar(database, numName.c_str(), reinterpret_cast<const char *>(key.values.data()));
    case QV_TIFF_SHORT: {
      const QVStatusCode status =
          replaceMetadataItem(database, numName.c_str(), QVI_METADATA_UINT16, key.values.data(), 1, &count);
      // A value name belongs to one value, so an array of SHORTs gets the numeric item alone.
      if (status != QV_STATUS_SUCCESS || key.count != 1) return status;
      uint16_t value;
      memcpy(&value, key.values.data(), 2);
      return setMetadataScalar(database, (kGeoTiffCharPrefix + name).c_str(), valueName(key.id, value).c_str());
    }
    case QV_TIFF_DOUBLE:
      return replaceMetadataItem(database, numName.c_str(), QVI_METADATA_FLOAT64, key.values.data(), 1, &count);
    default:
      return QV_STATUS_SUCCESS;
  }
}

// The key an item holds; QV_STATUS_FAILURE for an item type that no key type takes, or values that no
// key count can hold.
QVStatusCode keyFromItem(const QVIMetadataItem &item, uint16_t id, QVGeoKey &key) {
  key.id = id;
  uint32_t numDims = 0;
  const uint32_t *dims = nullptr;
  const void *data = item.getArrayData(numDims, dims);
  const size_t elements = item.getNumElements();
  switch (item.getDataType()) {
    case QVI_METADATA_UINT16:
    case QVI_METADATA_FLOAT64: {
      // The key's count is a 16-bit field, so 65535 elements are the most it can state.
      if (elements == 0 || elements > UINT16_MAX) return QV_STATUS_FAILURE;
      key.type = item.getDataType() == QVI_METADATA_UINT16 ? QV_TIFF_SHORT : QV_TIFF_DOUBLE;
      key.count = static_cast<uint16_t>(elements);
      const uint8_t *bytes = static_cast<const uint8_t *>(data);
      // Three FLOAT64 elements give count 3 and 24 bytes, the match of size and count that
      // QVGeoKeyList::insert demands.
      key.values.assign(bytes, bytes + elements * tiffTypeSize(key.type));
      return QV_STATUS_SUCCESS;
    }
    case QVI_METADATA_ASCII: {
      if (elements == 0) return QV_STATUS_FAILURE;
      // The data of an ASCII item is an array of string pointers, and the key takes the string of
      // the first.
      const char *text = *static_cast<const char *const *>(data);
      // The terminator is counted, so the longest text that fits has 65534 characters.
      const size_t length = strlen(text) + 1;
      if (length > UINT16_MAX) return QV_STATUS_FAILURE;
      key.type = QV_TIFF_ASCII;
      key.count = static_cast<uint16_t>(length);
      key.values.assign(text, text + length);
      return QV_STATUS_SUCCESS;
    }
    default:
      return QV_STATUS_FAILURE;
  }
}

// Collects the items that name a key and passes over the others. An item that names a key but
// cannot become one ends the walk with its failure. Where two items name the same id, as
// "GEO::ModelTypeGeoKey" and "GEOTIFF_NUM::1024" do, the later one replaces the earlier.
QVStatusCode itemsToKeys(const QVIMetadataDatabase &database, QVGeoKeyList &keys) {
  for (uint32_t i = 0; i < database.getItemCount(); ++i) {
    const QVIMetadataItem *item = nullptr;
    QVStatusCode status = database.getItemByIndex(i, item);
    if (status != QV_STATUS_SUCCESS) return status;
    const int32_t id = keyIdOfItem(item->getName());
    if (id < 0) continue;
    QVGeoKey key;
    status = keyFromItem(*item, static_cast<uint16_t>(id), key);
    if (status == QV_STATUS_SUCCESS) status = keys.insert(std::move(key));
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

// GeoTIFF's raster type: with 1 (pixel is area) the model tags name the upper-left pixel's outer corner,
// with 2 (pixel is point) its centre, which is where the kit's placement stands.
uint16_t rasterType(const QVIMetadataDatabase &database) {
  // An image that does not state its raster type counts as pixel is area.
  uint16_t type = 1;
  for (const char *name : {"GEOTIFF_NUM::1025::GTRasterTypeGeoKey", "GEOTIFF_NUM::1025"}) {
    if (getMetadataScalar(database, name, type) == QV_STATUS_SUCCESS) return type;
  }
  return 1;
}

// Returns null for an absent tag and for one of another type, so that no caller reads other values
// as doubles.
const QVTiffEntry *doubles(const QVTiffDirectory &directory, uint16_t tag) {
  const QVTiffEntry *entry = directory.find(tag);
  return entry != nullptr && entry->type == QV_TIFF_DOUBLE ? entry : nullptr;
}

// The placement the model tags give: pixel scale and tie point, else the transformation matrix.
bool placementFromTags(const QVTiffDirectory &directory, QVIGeoCoord &coord) {
  const QVTiffEntry *scale = doubles(directory, QV_TIFFTAG_MODEL_PIXEL_SCALE);
  const QVTiffEntry *tie = doubles(directory, QV_TIFFTAG_MODEL_TIEPOINT);
  const QVTiffEntry *matrix = doubles(directory, QV_TIFFTAG_MODEL_TRANSFORMATION);
  // A zero scale would give pixels without extent, so it counts as no scale and the matrix is
  // tried instead.
  if (scale != nullptr && scale->count > 1 && scale->valueAt<double>(0) != 0 && scale->valueAt<double>(1) != 0 &&
      tie != nullptr && tie->count >= 6) {
    const double xres = scale->valueAt<double>(0);
    // Rows run downwards while the model's y grows upwards, so the y resolution is made negative
    // whatever sign the tag holds.
    const double yres = -std::fabs(scale->valueAt<double>(1));
    coord.setXRes(xres);
    coord.setYRes(yres);
    coord.setXRot(0);
    coord.setYRot(0);
    // The tie point may sit on any pixel, so the position is carried back to pixel (0, 0). With
    // tie pixel (10, 10), model point (500, 500) and resolutions 2 and -2, x becomes 500 - 20 =
    // 480 and y becomes 500 + 20 = 520.
    coord.setX(tie->valueAt<double>(3) - xres * tie->valueAt<double>(0));
    coord.setY(tie->valueAt<double>(4) - yres * tie->valueAt<double>(1));
    return true;
  }
  // The matrix is 4 by 4, row by row: elements 0, 1 and 3 give x from column, row and offset, and
  // 4, 5 and 7 give y. The parts for z are not used.
  if (matrix != nullptr && matrix->count == 16) {
    coord.setXRes(matrix->valueAt<double>(0));
    coord.setXRot(matrix->valueAt<double>(1));
    coord.setX(matrix->valueAt<double>(3));
    coord.setYRot(matrix->valueAt<double>(4));
    coord.setYRes(matrix->valueAt<double>(5));
    coord.setY(matrix->valueAt<double>(7));
    return true;
  }
  return false;
}

// The model tags of the metadata's placement; nothing without one.
QVStatusCode placementToTags(const QVIMetadataDatabase &database, QVTiffDirectory &directory) {
  QVIGeoCoord coord;
  QVStatusCode status = QVIMetadataReadAccessor(database).getGeoCoord(coord);
  if (status == QV_STATUS_METADATA_NOT_FOUND) return QV_STATUS_SUCCESS;
  if (status != QV_STATUS_SUCCESS) return status;
  double x = coord.getX();
  double y = coord.getY();
  // Moves from the pixel's centre to its outer corner, the reverse of the step in keysToMetadata.
  // A centre of (100, 200) with resolutions 2 and -2 gives the corner (99, 201).
  if (rasterType(database) == 1) {
    x -= coord.getXRes() / 2;
    y -= coord.getYRes() / 2;
  }
  // Pixel scale and tie point cannot express a rotation, so a rotated placement takes the matrix,
  // and only one of the two forms is stored.
  if (coord.getXRot() != 0 || coord.getYRot() != 0) {
    const double matrix[16] = {
        coord.getXRes(), coord.getXRot(), 0, x, coord.getYRot(), coord.getYRes(), 0, y, 0, 0, 0, 0, 0, 0, 0, 1};
    return directory.insert(QV_TIFFTAG_MODEL_TRANSFORMATION, QV_TIFF_DOUBLE, 16, matrix);
  }
  // A y resolution of -2 is stored as the scale 2, which placementFromTags makes -2 again. The tie
  // point is pixel (0, 0), so it holds the position itself.
  const double scale[3] = {coord.getXRes(), -coord.getYRes(), 0};
  const double tie[6] = {0, 0, 0, x, y, 0};
  status = directory.insert(QV_TIFFTAG_MODEL_PIXEL_SCALE, QV_TIFF_DOUBLE, 3, scale);
  if (status == QV_STATUS_SUCCESS) status = directory.insert(QV_TIFFTAG_MODEL_TIEPOINT, QV_TIFF_DOUBLE, 6, tie);
  return status;
}

// The ResolutionUnit of the minimal TIFF: the horizontal units, else the vertical ones, else 1 (none).
QVStatusCode resolutionUnit(const QVIMetadataDatabase &database, uint16_t &unit) {
  unit = 1;
  QVStatusCode status = QV_STATUS_SUCCESS;
  for (const char *name : {"IMAGE::HORIZONTAL_UNITS", "IMAGE::VERTICAL_UNITS"}) {
    if (!database.hasItem(name)) continue;
    status = getMetadataScalar(database, name, unit);
    if (status == QV_STATUS_SUCCESS) return status;
  }
  // Still success when neither item is present. Otherwise it is the failure of the last item
  // present, since a readable one has already returned.
  return status;
}

double resolutionOr1(const QVIMetadataDatabase &database, const char *name) {
  double value = 1.0;
  // Set again so that the default does not depend on what a failed read leaves in the variable.
  if (getMetadataScalar(database, name, value) != QV_STATUS_SUCCESS) value = 1.0;
  return value;
}

QVStatusCode writeByte(QVIOStreamInf &stream, uint8_t value) {
  return stream.write(&value, 1) == 1 ? QV_STATUS_SUCCESS : QV_STATUS_TIFF_WRITE_FAILED;
}

}  // namespace

QVStatusCode removeGeoTiffKeys(QVIMetadataDatabase &database) {
  // Runs from the last index down, so that a removal does not move an item not yet visited into a
  // place already passed.
  for (uint32_t i = database.getItemCount(); i > 0; --i) {
    const QVIMetadataItem *item = nullptr;
    QVStatusCode status = database.getItemByIndex(i - 1, item);
    if (status == QV_STATUS_SUCCESS && isGeoTiffKeyItem(item->getName())) {
      // The name belongs to the item about to be removed, so removeItem gets a copy that outlives
      // it.
      const std::string name = item->getName();
      status = database.removeItem(name.c_str());
    }
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

// The first failure ends the removal, and the groups removed before it stay removed.
QVStatusCode removeAllGeoMetadata(QVIMetadataDatabase &database) {
  QVStatusCode status = removeGeoTiffKeys(database);
  if (status == QV_STATUS_SUCCESS) status = removeEpsgCode(database);
  if (status == QV_STATUS_SUCCESS) status = removeInternalProjection(database);
  return status;
}

QVStatusCode keysToWkt(QVTiffDirectory &directory, char **wkt) {
  *wkt = nullptr;
  const QVStatusCode status = QVIGeoUtils::checkGdalData();
  if (status != QV_STATUS_SUCCESS) return status;
  // Declared before the handle, so it is destroyed after it: the handle is freed while the mutex
  // is held and its messages still exist.
  QVGdalLock lock;
  QVGeoTiffHandle handle(directory, lock.getMessages());
  if (handle.get() == nullptr) return QV_STATUS_FAILURE;
  GTIFDefn *definition = GTIFAllocDefn();
  if (definition != nullptr) {
    // The result is not looked at, as the answer is the same either way.
    GTIFGetDefn(handle.get(), definition);
    GTIFFreeDefn(definition);
  }
  // This system has no step that turns a GeoTIFF definition into WKT.
  return QV_STATUS_FAILURE;
}

QVStatusCode wktToKeys(const char *, QVTiffDirectory &directory) {
  const QVStatusCode status = QVIGeoUtils::checkGdalData();
  if (status != QV_STATUS_SUCCESS) return status;
  QVGdalLock lock;
  QVGeoTiffHandle handle(directory, lock.getMessages());
  if (handle.get() == nullptr) return QV_STATUS_FAILURE;
  // This system sets no keys from a WKT; the handle's keys are written back as they are.
  return GTIFWriteKeys(handle.get()) ? QV_STATUS_SUCCESS : QV_STATUS_FAILURE;
}

QVStatusCode keysToMetadata(QVTiffDirectory &directory, QVIMetadataDatabase &database) {
  QVGeoKeyList keys;
  QVStatusCode status = keys.readFromDirectory(directory);
  try {
    // The key items go in before the placement is worked out, because rasterType reads the raster
    // type back from the database. A failure partway leaves the items already written.
    for (uint16_t i = 0; status == QV_STATUS_SUCCESS && i < keys.getKeyCount(); ++i) {
      status = keyToItems(*keys.getKey(i), database);
    }
    if (status != QV_STATUS_SUCCESS) return status;
    QVIGeoCoord coord;
    // Keys without a usable placement are a success, and only their items are stored.
    if (!placementFromTags(directory, coord)) return QV_STATUS_SUCCESS;
    // The tags name the corner here, and half a pixel leads to the centre: (99, 201) with
    // resolutions 2 and -2 becomes (100, 200).
    if (rasterType(database) == 1) {
      coord.setX(coord.getX() + coord.getXRes() / 2);
      coord.setY(coord.getY() + coord.getYRes() / 2);
    }
    // No GeoTIFF definition becomes WKT in this system, so the placement carries none.
    status = coord.writeToMetadata(database);
  } catch (const QVUtilException &failure) {
    return failure.getStatus();
  } catch (const std::bad_alloc &) {
    return QV_STATUS_OUT_OF_MEMORY;
  }
  return status;
}

// Fills the directory in three steps: the model tags of the placement, the key tags of the items,
// and libgeotiff's rewriting of the keys where the image has a WKT. A failure can leave the
// directory partly filled, so it is not to be used then.
QVStatusCode metadataToKeys(const QVIMetadataDatabase &database, QVTiffDirectory &directory) {
  QVGeoKeyList keys;
  QVStatusCode status;
  try {
    status = placementToTags(database, directory);
    if (status == QV_STATUS_SUCCESS) status = itemsToKeys(database, keys);
  } catch (const QVUtilException &failure) {
    return failure.getStatus();
  } catch (const std::bad_alloc &) {
    return QV_STATUS_OUT_OF_MEMORY;
  }
  // Outside the try block because writeToDirectory turns a failed allocation into a status itself.
  if (status == QV_STATUS_SUCCESS) status = keys.writeToDirectory(directory);
  if (status != QV_STATUS_SUCCESS) return status;
  const char *wkt = nullptr;
  // Only an image with this item passes through libgeotiff here, and so only then must the GDAL
  // data check in wktToKeys succeed.
  if (getMetadataScalar(database, "IMAGE::WKT", wkt) == QV_STATUS_SUCCESS) {
    status = wktToKeys(wkt, directory);
  }
  return status;
}

QVStatusCode geoTiffMetadataToWkt(const QVIMetadataDatabase &database, char **wkt) {
  *wkt = nullptr;
  // A directory in memory links the two steps: the items become tags, and libgeotiff reads those
  // tags.
  QVTiffDirectory directory;
  const QVStatusCode status = metadataToKeys(database, directory);
  return status != QV_STATUS_SUCCESS ? status : keysToWkt(directory, wkt);
}

// Starts from an empty directory, and leaves the database untouched when wktToKeys fails.
QVStatusCode wktToMetadata(const char *wkt, QVIMetadataDatabase &database) {
  QVTiffDirectory directory;
  const QVStatusCode status = wktToKeys(wkt, directory);
  return status != QV_STATUS_SUCCESS ? status : keysToMetadata(directory, database);
}

QVStatusCode metadataToTiffDirectory(const QVIMetadataDatabase &database, QVIOStreamInf &stream) {
  constexpr uint16_t kStripOffsets = 273;
  // The TIFF header takes eight bytes, and the directory follows it directly.
  constexpr uint32_t kDirectoryOffset = 8;
  uint16_t unit = 1;
  QVStatusCode status = resolutionUnit(database, unit);
  if (status != QV_STATUS_SUCCESS) return status;
  QVTiffDirectory directory;
  // Width, length, compression (none), photometric interpretation, rows per strip and strip byte
  // count are all 1 for a single uncompressed pixel held in one byte.
  for (uint16_t tag : {256, 257, 259, 262, 278, 279}) {
    if ((status = directory.addShort(tag, 1)) != QV_STATUS_SUCCESS) return status;
  }
  // The strip offset is not known yet, but its entry has to exist now so that the directory has
  // the same size in both passes. The others are the x and y resolution and the resolution unit.
  if ((status = directory.addLong(kStripOffsets, 0)) != QV_STATUS_SUCCESS ||
      (status = directory.addRational(282, resolutionOr1(database, "IMAGE::X_RESOLUTION"))) != QV_STATUS_SUCCESS ||
      (status = directory.addRational(283, resolutionOr1(database, "IMAGE::Y_RESOLUTION"))) != QV_STATUS_SUCCESS ||
      (status = directory.addShort(296, unit)) != QV_STATUS_SUCCESS) {
    return status;
  }
  // A file carrying only part of the geo tags would be lost data reported as success.
  if ((status = metadataToKeys(database, directory)) != QV_STATUS_SUCCESS) return status;
  // Nothing has been written up to this point, so the stream stays empty.
  if (!directory.hasGeoTiffTags()) return QV_STATUS_SUCCESS;

  // Header, directory, the one pixel, the long values, then the directory again with their offsets.
  if ((status = QVTiffDirectory::writeHeader(stream, false)) != QV_STATUS_SUCCESS ||
      (status = directory.writeEntries(stream, false)) != QV_STATUS_SUCCESS) {
    return status;
  }
  // The first pass has taken up the directory's space, so the stream now stands where the pixel
  // goes.
  const int64_t pixel = stream.tell();
  // Offsets in this TIFF are 32-bit, and a negative position means that tell failed.
  if (pixel < 0 || pixel > UINT32_MAX) return QV_STATUS_TIFF_WRITE_FAILED;
  // The real strip offset replaces the 0 before the second pass, which overwrites the first
  // directory in place. No entry may be added between the passes, or the longer directory would
  // run over the pixel.
  if ((status = writeByte(stream, 0)) != QV_STATUS_SUCCESS ||
      (status = directory.addLong(kStripOffsets, static_cast<uint32_t>(pixel))) != QV_STATUS_SUCCESS ||
      (status = directory.writeLongValues(stream, false)) != QV_STATUS_SUCCESS ||
      (status = stream.seek(kDirectoryOffset, QV_SEEK_FROM_START)) != QV_STATUS_SUCCESS ||
      (status = directory.writeEntries(stream, false)) != QV_STATUS_SUCCESS) {
    return status;
  }
  // The header's offset is set last, once the directory it points to is complete.
  return QVTiffDirectory::patchDirectoryOffset(stream, kDirectoryOffset, false);
}

}  // namespace QVIGeoMetadata
}  // namespace Quovane
