// Areas of interest are stored as a group of items per area, named "IMAGE::AOI::<n>::..."; the
// accessors read and write them. This names the items and finds the area an item belongs to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QVIMetadataItem.h"

namespace Quovane {

// The number after "IMAGE::AOI::" in the item's name (0 when no digits follow), or 0xFFFFFFFF when
// the name does not start with that text or the number does not fit 32 bits.
uint32_t aoiIndexOfItem(const QVIMetadataItem &item);

// Writes "IMAGE::AOI::<index>::<suffix>" into `buffer`; false when it does not fit.
bool formatAoiItemName(char *buffer, size_t size, uint16_t index, const char *suffix);

}  // namespace Quovane
