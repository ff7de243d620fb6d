/*
 * Finds and replaces proxies in a hash set by the key of their type.
 */
#include "mg3/database/DBRunIndex.h"

#include <new>

namespace Quovane {

DBObjectProxy *DBRunIndex::find(const DBObjectType &type) const {
  // The null proxy does no harm: hashing and equality look only at the type.
  const auto at = entries_.find(Entry{&type, nullptr});
  return at == entries_.end() ? nullptr : at->proxy;
}

bool DBRunIndex::add(DBObjectProxy *proxy) {
  try {
    // Inserting into a set keeps an equal element already there, so the old one must go first.
    entries_.erase(Entry{&proxy->getType(), nullptr});
    entries_.insert(Entry{&proxy->getType(), proxy});
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

}  // namespace Quovane
