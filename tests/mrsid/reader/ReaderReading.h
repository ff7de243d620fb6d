// What a reader shows of a file, for the tests that read two files, or one file two ways, and compare:
// its open's status, images, size, levels, placement, metadata items, no-data pixel and pixels at
// levels 0 and 1.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "MrSIDImageStageManager.h"
#include "QVIGeoCoord.h"
#include "QVIMetadataDatabase.h"
#include "QVIMetadataItem.h"
#include "ReaderFixtures.h"

namespace readertest {

struct Reading {
  QVStatusCode status = QV_STATUS_FAILURE;
  uint32_t images = 0, width = 0, height = 0, levels = 0;
  QVIGeoCoord geo;
  bool defaultGeo = true;
  std::vector<std::string> metadata;  // each item's name, type, shape and values
  std::optional<QVIPixel> noData;
  Decoded full, reduced;

  bool operator==(const Reading &o) const {
    return status == o.status && images == o.images && width == o.width && height == o.height && levels == o.levels &&
           geo == o.geo && defaultGeo == o.defaultGeo && metadata == o.metadata && noData == o.noData &&
           full == o.full && reduced == o.reduced;
  }
};

inline std::string describeItem(const QVIMetadataItem &item) {
  std::string out = std::string(item.getName()) + ":" + std::to_string(item.getDataType()) + ":";
  uint32_t numDims = 0;
  const uint32_t *dims = nullptr;
  const void *data = item.getArrayData(numDims, dims);
  for (uint32_t i = 0; i < numDims; ++i) out += std::to_string(dims[i]) + "x";
  if (data == nullptr) return out;
  if (item.getDataType() == QVI_METADATA_ASCII) {
    const char *const *texts = static_cast<const char *const *>(data);
    for (size_t i = 0; i < item.getNumElements(); ++i) out += std::string(texts[i]) + '\n';
  } else {
    out.append(static_cast<const char *>(data), item.getDataSize());
  }
  return out;
}

// The reading of a reader whose open answered `status`.
inline Reading readingOf(QVStatusCode status, MrSIDImageReader &reader) {
  Reading out;
  out.status = status;
  if (status != QV_STATUS_SUCCESS) return out;
  out.images = reader.getStageManager()->getNumStages();
  out.width = reader.getWidth();
  out.height = reader.getHeight();
  out.levels = reader.getNumLevels();
  out.geo = *reader.getGeoCoord();
  out.defaultGeo = reader.isDefaultGeoCoord();
  const QVIMetadataDatabase &metadata = *reader.getMetadata();
  for (uint32_t i = 0; i < metadata.getItemCount(); ++i) {
    const QVIMetadataItem *item = nullptr;
    if (metadata.getItemByIndex(i, item) == QV_STATUS_SUCCESS) out.metadata.push_back(describeItem(*item));
  }
  if (const QVIPixel *noData = reader.getNoDataPixel()) out.noData = *noData;
  out.full = decodeLevel(reader, 0);
  out.reduced = decodeLevel(reader, 1);
  return out;
}

}  // namespace readertest
