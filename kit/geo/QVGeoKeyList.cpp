/*
 * Converts between a TIFF directory's GeoTIFF key tags and a sorted list of keys that each carry
 * their own value bytes. Reading resolves each four-value field through keyFromField and passes
 * the key to insert, which checks its type and size. Writing walks the sorted keys, gathers
 * doubles and text in two pools that the fields index, and touches the directory only once all
 * fields are built. Keys read before a failure stay in the list.
 */
#include "QVGeoKeyList.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "QVSortedVector.h"

namespace Quovane {

namespace {

// With location 0 the fourth SHORT is the value itself; otherwise the location is the tag whose
// values the key indexes.
constexpr uint16_t kLocationInline = 0;

// The values of an entry of the given type, or null when the directory lacks it or holds another type.
const QVTiffEntry *findTyped(const QVTiffDirectory &directory, uint16_t tag, uint16_t type) {
  // The type must match because the callers compute byte positions from it.
  const QVTiffEntry *entry = directory.find(tag);
  return entry != nullptr && entry->type == type ? entry : nullptr;
}

// One key of the key directory: its four SHORT fields.
struct KeyField {
  uint16_t id;
  uint16_t location;
  uint16_t count;
  uint16_t valueOrIndex;
};

// Fails for a location that is none of the three, and for a range that reaches beyond the values
// its tag holds.
QVStatusCode keyFromField(const QVTiffDirectory &directory, const KeyField &field, QVGeoKey &key) {
  key.id = field.id;
  if (field.location == kLocationInline) {
    // The value stands in the field itself, so there is exactly one, whatever count the field says.
    key.type = QV_TIFF_SHORT;
    key.count = 1;
    key.values.resize(2);
    memcpy(key.values.data(), &field.valueOrIndex, 2);
    return QV_STATUS_SUCCESS;
  }
  // Summed in 32 bits: index 65535 with count 10 gives 65545 and fails the range checks, where 16
  // bits would wrap to 9 and pass.
  const uint32_t end = static_cast<uint32_t>(field.valueOrIndex) + field.count;
  if (field.location == QV_TIFFTAG_GEO_DOUBLE_PARAMS) {
    const QVTiffEntry *doubles = findTyped(directory, field.location, QV_TIFF_DOUBLE);
    if (doubles == nullptr || end > doubles->count) return QV_STATUS_FAILURE;
    key.type = QV_TIFF_DOUBLE;
    key.count = field.count;
    // Index and end count doubles while the vector holds bytes: index 2 with count 3 copies bytes
    // 16 to 39.
    key.values.assign(doubles->values.begin() + field.valueOrIndex * 8, doubles->values.begin() + end * 8);
    return QV_STATUS_SUCCESS;
  }
  if (field.location == QV_TIFFTAG_GEO_ASCII_PARAMS) {
    const QVTiffEntry *text = findTyped(directory, field.location, QV_TIFF_ASCII);
    if (text == nullptr || end > text->count) return QV_STATUS_FAILURE;
    key.type = QV_TIFF_ASCII;
    // The key's last byte is its '|' separator, which becomes the terminator; no bytes give "".
    key.count = std::max<uint16_t>(field.count, 1);
    // For the text "WGS 84|" with index 0 and count 7, the key becomes "WGS 84" with its
    // terminator, still seven bytes.
    key.values.assign(text->values.begin() + field.valueOrIndex, text->values.begin() + end);
    if (key.values.empty()) key.values.push_back(0);
    key.values.back() = 0;
    return QV_STATUS_SUCCESS;
  }
  return QV_STATUS_FAILURE;
}

}  // namespace

QVStatusCode QVGeoKeyList::insert(QVGeoKey key) {
  const bool known = key.type == QV_TIFF_SHORT || key.type == QV_TIFF_DOUBLE || key.type == QV_TIFF_ASCII;
  // Refusing empty and mismatched values here lets writeToDirectory copy two bytes or replace the
  // last one without a check of its own.
  if (!known || key.count == 0 || key.values.size() != static_cast<size_t>(key.count) * tiffTypeSize(key.type)) {
    return QV_STATUS_FAILURE;
  }
  return insertSorted(keys_, &QVGeoKey::id, std::move(key), UINT16_MAX);
}

const QVGeoKey *QVGeoKeyList::find(uint16_t id) const { return findSorted(keys_, &QVGeoKey::id, id); }

const QVGeoKey *QVGeoKeyList::getKey(uint16_t index) const { return index < keys_.size() ? &keys_[index] : nullptr; }

QVStatusCode QVGeoKeyList::readFromDirectory(const QVTiffDirectory &directory) {
  const QVTiffEntry *keyDirectory = directory.find(QV_TIFFTAG_GEO_KEY_DIRECTORY);
  if (keyDirectory == nullptr) return QV_STATUS_SUCCESS;
  if (keyDirectory->type != QV_TIFF_SHORT) return QV_STATUS_FAILURE;
  // Fewer than four values hold not even the header.
  if (keyDirectory->count < 4) return QV_STATUS_SUCCESS;
  // The header's fourth value states the number of keys, and the entry's real length caps it: 12
  // values with 5 keys stated give 12 / 4 - 1 = 2 keys.
  const uint32_t keyCount = std::min<uint32_t>(keyDirectory->valueAt<uint16_t>(3), keyDirectory->count / 4 - 1);
  try {
    for (uint32_t i = 0; i < keyCount; ++i) {
      // The header takes values 0 to 3, so the first key starts at 4 and the second at 8.
      const uint32_t at = 4 * (i + 1);
      const KeyField field = {keyDirectory->valueAt<uint16_t>(at), keyDirectory->valueAt<uint16_t>(at + 1),
                              keyDirectory->valueAt<uint16_t>(at + 2), keyDirectory->valueAt<uint16_t>(at + 3)};
      QVGeoKey key;
      QVStatusCode status = keyFromField(directory, field, key);
      if (status == QV_STATUS_SUCCESS) status = insert(std::move(key));
      if (status != QV_STATUS_SUCCESS) return status;
    }
  } catch (const std::bad_alloc &) {
    return QV_STATUS_OUT_OF_MEMORY;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVGeoKeyList::writeToDirectory(QVTiffDirectory &directory) const {
  if (keys_.empty()) return QV_STATUS_SUCCESS;
  try {
    // The header: directory version 1, key revision 1.0 and the number of keys.
    std::vector<uint16_t> fields = {1, 1, 0, static_cast<uint16_t>(keys_.size())};
    std::vector<uint8_t> doubles;
    std::vector<uint8_t> text;
    for (const QVGeoKey &key : keys_) {
      uint16_t location;
      uint16_t count = key.count;
      size_t index;
      uint16_t value;
      switch (key.type) {
        case QV_TIFF_SHORT:
          // The field holds one value.
          location = kLocationInline;
          count = 1;
          index = 0;
          memcpy(&value, key.values.data(), 2);
          break;
        case QV_TIFF_DOUBLE:
          location = QV_TIFFTAG_GEO_DOUBLE_PARAMS;
          index = doubles.size() / 8;
          // The cast may cut the index, but the check after the switch then fails before anything
          // is stored.
          value = static_cast<uint16_t>(index);
          doubles.insert(doubles.end(), key.values.begin(), key.values.end());
          break;
        case QV_TIFF_ASCII:
          location = QV_TIFFTAG_GEO_ASCII_PARAMS;
          index = text.size();
          value = static_cast<uint16_t>(index);
          text.insert(text.end(), key.values.begin(), key.values.end());
          // The key's terminator becomes the separator, which keyFromField turns back into a
          // terminator.
          text.back() = '|';
          break;
        default:
          return QV_STATUS_FAILURE;
      }
      // Indexes are SHORT fields: beyond them a key would silently point at another key's values.
      if (index > UINT16_MAX) return QV_STATUS_FAILURE;
      fields.insert(fields.end(), {key.id, location, count, value});
    }
    // The last key can start within range and still end beyond it, so the pools' full sizes are
    // checked too.
    if (doubles.size() / 8 > UINT16_MAX || text.size() > UINT16_MAX) return QV_STATUS_FAILURE;
    // From here on a failing insert leaves the tags stored before it in the directory.
    QVStatusCode status = directory.insert(QV_TIFFTAG_GEO_KEY_DIRECTORY, QV_TIFF_SHORT,
                                           static_cast<uint32_t>(fields.size()), fields.data());
    if (status == QV_STATUS_SUCCESS && !doubles.empty()) {
      status = directory.insert(QV_TIFFTAG_GEO_DOUBLE_PARAMS, QV_TIFF_DOUBLE, static_cast<uint32_t>(doubles.size() / 8),
                                doubles.data());
    }
    if (status == QV_STATUS_SUCCESS && !text.empty()) {
      // This terminator ends the whole pool and belongs to no key's count.
      text.push_back(0);
      status =
          directory.insert(QV_TIFFTAG_GEO_ASCII_PARAMS, QV_TIFF_ASCII, static_cast<uint32_t>(text.size()), text.data());
    }
    return status;
  } catch (const std::bad_alloc &) {
    return QV_STATUS_OUT_OF_MEMORY;
  }
}

}  // namespace Quovane
