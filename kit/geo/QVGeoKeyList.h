// The GeoTIFF keys of an image in ascending key-id order, each id once, moved to and from the
// key-directory tags (34735, 34736, 34737) of a QVTiffDirectory.
#pragma once

#include <cstdint>
#include <vector>

#include "QVStatus.h"
#include "QVTiffDirectory.h"

namespace Quovane {

struct QVGeoKey {
  uint16_t id = 0;
  // QV_TIFF_SHORT, QV_TIFF_DOUBLE or QV_TIFF_ASCII.
  uint16_t type = 0;
  uint16_t count = 0;
  // count values of the type; an ASCII value ends with its terminator, which the count includes.
  std::vector<uint8_t> values;
};

class QVGeoKeyList {
 public:
  // Adds the key, replacing one of the same id.
  QVStatusCode insert(QVGeoKey key);
  const QVGeoKey *find(uint16_t id) const;
  const QVGeoKey *getKey(uint16_t index) const;
  uint16_t getKeyCount() const { return static_cast<uint16_t>(keys_.size()); }

  // Adds the keys the directory's key tags hold; nothing without tag 34735.
  QVStatusCode readFromDirectory(const QVTiffDirectory &directory);
  // Stores the keys in the directory's key tags; nothing without keys.
  QVStatusCode writeToDirectory(QVTiffDirectory &directory) const;

 private:
  std::vector<QVGeoKey> keys_;
};

}  // namespace Quovane
