/*
 * Keeps metadata items in two structures that must agree: items_ owns them and fixes their order,
 * while byName_ finds them by name through plain pointers. Every insertion ends in append and
 * every single removal in removeItem, which update both. Lookups hand out pointers to the stored
 * items, valid until the item is removed or the database is destroyed.
 */
#include "QVIMetadataDatabase.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "QVUtilException.h"

namespace Quovane {

QVIMetadataDatabase::QVIMetadataDatabase() = default;

// Copies each item through merge. A constructor cannot return a status, so a failure is thrown.
QVIMetadataDatabase::QVIMetadataDatabase(const QVIMetadataDatabase &other) {
  const QVStatusCode status = merge(other);
  if (status != QV_STATUS_SUCCESS) throw QVUtilException(status);
}

QVIMetadataDatabase::~QVIMetadataDatabase() = default;

QVStatusCode QVIMetadataDatabase::getItemByIndex(uint32_t index, const QVIMetadataItem *&item) const {
  item = nullptr;
  if (index >= items_.size()) return QV_STATUS_METADATA_NOT_FOUND;
  item = items_[index].get();
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataDatabase::getItemByName(const char *name, const QVIMetadataItem *&item) const {
  item = nullptr;
  if (!name) return QV_STATUS_METADATA_NOT_FOUND;
  const auto found = byName_.find(name);
  if (found == byName_.end()) return QV_STATUS_METADATA_NOT_FOUND;
  item = found->second;
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataDatabase::getItemByTag(QVIMetadataTag tag, const QVIMetadataItem *&item) const {
  return getItemByName(metadataNameFromTag(tag), item);
}

bool QVIMetadataDatabase::hasItem(const char *name) const { return name && byName_.count(name) != 0; }

bool QVIMetadataDatabase::hasTag(QVIMetadataTag tag) const { return hasItem(metadataNameFromTag(tag)); }

QVStatusCode QVIMetadataDatabase::addItem(const QVIMetadataItem &item) {
  if (hasItem(item.getName())) return QV_STATUS_METADATA_DUPLICATE;
  return append(item);
}

// Does not look for duplicates itself; addItem and merge do so before calling it.
QVStatusCode QVIMetadataDatabase::append(const QVIMetadataItem &item) {
  try {
    // nothrow covers only the allocation of the item; what its copy constructor throws is caught
    // below and turned into a status.
    std::unique_ptr<QVIMetadataItem> copy(new (std::nothrow) QVIMetadataItem(item));
    if (!copy) return QV_STATUS_OUT_OF_MEMORY;
    items_.push_back(std::move(copy));
    try {
      // The index must point at the stored copy, not at the caller's item, which may be gone
      // later.
      byName_.emplace(items_.back()->getName(), items_.back().get());
    } catch (const std::bad_alloc &) {
      // Takes the item out again, so that a failed index entry does not leave an item that cannot
      // be found by name.
      items_.pop_back();
      throw;
    }
  } catch (const QVUtilException &e) {
    return e.getStatus();
  } catch (const std::bad_alloc &) {
    return QV_STATUS_OUT_OF_MEMORY;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataDatabase::removeItem(const char *name) {
  const QVIMetadataItem *item = nullptr;
  const QVStatusCode status = getItemByName(name, item);
  if (status != QV_STATUS_SUCCESS) return status;
  const auto position = std::find_if(items_.begin(), items_.end(),
                                     [item](const std::unique_ptr<QVIMetadataItem> &p) { return p.get() == item; });
  // The index entry goes first, because the name used to find it belongs to the item that the next
  // line destroys.
  byName_.erase(item->getName());
  items_.erase(position);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataDatabase::removeTag(QVIMetadataTag tag) { return removeItem(metadataNameFromTag(tag)); }

QVStatusCode QVIMetadataDatabase::removeAll() {
  // Cleared before the items, so the index does not hold pointers to destroyed ones.
  byName_.clear();
  while (!items_.empty()) items_.pop_back();
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataDatabase::merge(const QVIMetadataDatabase &other) {
  // A full pass before anything is added, so a name clash leaves this database unchanged. It also
  // stops a non-empty database from being merged into itself while its list is being walked.
  for (const auto &item : other.items_) {
    if (!item) return QV_STATUS_METADATA_NULL_ITEM;
    if (hasItem(item->getName())) return QV_STATUS_METADATA_DUPLICATE;
  }
  for (const auto &item : other.items_) {
    // Catches a name that occurs twice within `other`, which the first pass cannot see. Items
    // added before this or another failure stay.
    if (hasItem(item->getName())) return QV_STATUS_METADATA_DUPLICATE;
    const QVStatusCode status = append(*item);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

// Moves only the owning pointers, so byName_ and pointers held by callers stay valid, while
// positions used with getItemByIndex change. The order is by bytes, which puts "A10" before "A2".
void QVIMetadataDatabase::sortByName() {
  std::stable_sort(items_.begin(), items_.end(),
                   [](const std::unique_ptr<QVIMetadataItem> &a, const std::unique_ptr<QVIMetadataItem> &b) {
                     return std::strcmp(a->getName(), b->getName()) < 0;
                   });
}

uint32_t QVIMetadataDatabase::getSerializedSize() const {
  // Summed in 64 bits and capped at the 32-bit maximum, so a huge total does not wrap to a small
  // one.
  uint64_t total = 0;
  for (const auto &item : items_) total += item->getSerializedSize();
  return total > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(total);
}

}  // namespace Quovane
