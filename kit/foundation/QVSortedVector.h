// Lookup and insertion in a vector kept in ascending order of one member, each value once: the TIFF
// directory's entries by tag and the GeoTIFF keys by id.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "QVStatus.h"

namespace Quovane {

template <typename T, typename Key>
const T *findSorted(const std::vector<T> &items, Key T::*member, Key key) {
  auto place =
      std::lower_bound(items.begin(), items.end(), key, [member](const T &item, Key k) { return item.*member < k; });
  return place != items.end() && (*place).*member == key ? &*place : nullptr;
}

// Inserts the item, replacing one with the same key; QV_STATUS_FAILURE when a new key would make more
// than limit items.
template <typename T, typename Key>
QVStatusCode insertSorted(std::vector<T> &items, Key T::*member, T &&item, size_t limit) {
  const Key key = item.*member;
  auto place = std::lower_bound(items.begin(), items.end(), key,
                                [member](const T &existing, Key k) { return existing.*member < k; });
  if (place != items.end() && (*place).*member == key) {
    *place = std::move(item);
    return QV_STATUS_SUCCESS;
  }
  if (items.size() >= limit) return QV_STATUS_FAILURE;
  try {
    items.insert(place, std::move(item));
  } catch (const std::bad_alloc &) {
    return QV_STATUS_OUT_OF_MEMORY;
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
