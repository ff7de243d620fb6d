#include "QVIMetadataDatabase.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "QVUtilException.h"

namespace Quovane {

QVIMetadataDatabase::QVIMetadataDatabase() = default;

QVIMetadataDatabase::QVIMetadataDatabase(const QVIMetadataDatabase &other) {
  const QVStatusCode status = merge(other);
  if (status != QV_STATUS_SUCCESS) throw QVUtilException(status);
}

QVIMetadataDatabase::~QVIMetadataDatabase() = default;

QVStatusCode QVIMetadataDatabase::getItemByIndex(uint32_t index, const QVIMetadataItem *&item) const {
  item = nullptr;
  if (index >= m_items.size()) return QV_STATUS_METADATA_NOT_FOUND;
  item = m_items[index].get();
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataDatabase::getItemByName(const char *name, const QVIMetadataItem *&item) const {
  item = nullptr;
  if (!name) return QV_STATUS_METADATA_NOT_FOUND;
  const auto found = m_byName.find(name);
  if (found == m_byName.end()) return QV_STATUS_METADATA_NOT_FOUND;
  item = found->second;
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataDatabase::getItemByTag(QVIMetadataTag tag, const QVIMetadataItem *&item) const {
  return getItemByName(metadataNameFromTag(tag), item);
}

bool QVIMetadataDatabase::hasItem(const char *name) const { return name && m_byName.count(name) != 0; }

bool QVIMetadataDatabase::hasTag(QVIMetadataTag tag) const { return hasItem(metadataNameFromTag(tag)); }

QVStatusCode QVIMetadataDatabase::addItem(const QVIMetadataItem &item) {
  if (hasItem(item.getName())) return QV_STATUS_METADATA_DUPLICATE;
  return append(item);
}

QVStatusCode QVIMetadataDatabase::append(const QVIMetadataItem &item) {
  try {
    std::unique_ptr<QVIMetadataItem> copy(new (std::nothrow) QVIMetadataItem(item));
    if (!copy) return QV_STATUS_OUT_OF_MEMORY;
    m_items.push_back(std::move(copy));
    try {
      m_byName.emplace(m_items.back()->getName(), m_items.back().get());
    } catch (const std::bad_alloc &) {
      m_items.pop_back();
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
  const auto position =
      std::find_if(m_items.begin(), m_items.end(),
                   [item](const std::unique_ptr<QVIMetadataItem> &p) { return p.get() == item; });
  m_byName.erase(item->getName());
  m_items.erase(position);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataDatabase::removeTag(QVIMetadataTag tag) {
  return removeItem(metadataNameFromTag(tag));
}

QVStatusCode QVIMetadataDatabase::removeAll() {
  m_byName.clear();
  while (!m_items.empty()) m_items.pop_back();
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataDatabase::merge(const QVIMetadataDatabase &other) {
  for (const auto &item : other.m_items) {
    if (!item) return QV_STATUS_METADATA_NULL_ITEM;
    if (hasItem(item->getName())) return QV_STATUS_METADATA_DUPLICATE;
  }
  for (const auto &item : other.m_items) {
    if (hasItem(item->getName())) return QV_STATUS_METADATA_DUPLICATE;
    const QVStatusCode status = append(*item);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

void QVIMetadataDatabase::sortByName() {
  std::stable_sort(m_items.begin(), m_items.end(),
                   [](const std::unique_ptr<QVIMetadataItem> &a, const std::unique_ptr<QVIMetadataItem> &b) {
                     return std::strcmp(a->getName(), b->getName()) < 0;
                   });
}

uint32_t QVIMetadataDatabase::getSerializedSize() const {
  uint64_t total = 0;
  for (const auto &item : m_items) total += item->getSerializedSize();
  return total > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(total);
}

}  // namespace Quovane
