// The per-image store of metadata items: an ordered, owning collection with unique names, looked up
// by name, tag number or position, copied, merged and sorted by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "QVIMetadataItem.h"
#include "QVIMetadataTag.h"
#include "QVStatus.h"

namespace Quovane {

class QVIMetadataDatabase {
 public:
  QVIMetadataDatabase();
  // Throws QVUtilException with the merge's status when the copy cannot be made whole.
  QVIMetadataDatabase(const QVIMetadataDatabase &other);
  QVIMetadataDatabase &operator=(const QVIMetadataDatabase &) = delete;
  virtual ~QVIMetadataDatabase();

  uint32_t getItemCount() const { return static_cast<uint32_t>(items_.size()); }
  // The lookups set `item` to null first and hand out borrowed items, valid until removed.
  QVStatusCode getItemByIndex(uint32_t index, const QVIMetadataItem *&item) const;
  QVStatusCode getItemByName(const char *name, const QVIMetadataItem *&item) const;
  QVStatusCode getItemByTag(QVIMetadataTag tag, const QVIMetadataItem *&item) const;
  bool hasItem(const char *name) const;
  bool hasTag(QVIMetadataTag tag) const;

  // Appends a deep copy; the caller keeps its item.
  QVStatusCode addItem(const QVIMetadataItem &item);
  QVStatusCode removeItem(const char *name);
  QVStatusCode removeTag(QVIMetadataTag tag);
  QVStatusCode removeAll();
  // Checks every item of `other` first, then appends copies in its order.
  QVStatusCode merge(const QVIMetadataDatabase &other);
  // Stable, ascending in unsigned byte order.
  void sortByName();
  uint32_t getSerializedSize() const;

 private:
  QVStatusCode append(const QVIMetadataItem &item);

  std::vector<std::unique_ptr<QVIMetadataItem>> items_;
  // Name to item, so that a block of many records is stored in linear time; keys view the items' names.
  std::unordered_map<std::string_view, const QVIMetadataItem *> byName_;
};

}  // namespace Quovane
