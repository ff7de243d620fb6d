// Compares the geo and projection items of two metadata databases.
#pragma once

#include "QVIMetadataDatabase.h"

namespace Quovane {

// 0 when both databases hold equal items for every geo and projection tag, 1 at the first
// disagreement; an item absent from either database (or from both) disagrees.
int compareGeoMetadata(const QVIMetadataDatabase &db, const QVIMetadataDatabase &other);

}  // namespace Quovane
