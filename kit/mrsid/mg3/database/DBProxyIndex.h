// The proxies of a packet database by the key of their type (DBObjectType::indexKey), so that a query
// whose template has a key looks only at the proxies of that key and at those that match every key,
// in the order they were added: what finding an image's packets costs follows what that image holds.
#pragma once

#include <cstdint>

#include "mg3/database/DBKeyTable.h"
#include "mg3/database/DBObjectProxy.h"

namespace Quovane {

class DBProxyIndex {
 public:
  DBProxyIndex() = default;
  DBProxyIndex(const DBProxyIndex &) = delete;
  DBProxyIndex &operator=(const DBProxyIndex &) = delete;

  // After every proxy added before it; false when out of memory, which leaves the index as it was.
  bool add(DBObjectProxy *proxy);
  void remove(DBObjectProxy *proxy);

  // Calls visit(proxy), which answers whether to go on, for every proxy that the template may match, in
  // the order they were added. False, calling nothing, when the template has no key: every proxy may
  // match it.
  template <typename Visit>
  bool visitCandidates(const DBObjectType &templateType, Visit visit) const {
    uint64_t key;
    if (!templateType.indexKey(key)) return false;
    const Chain *chain = chains_.find(key);
    const DBObjectProxy *keyed = chain ? chain->first : nullptr, *wild = wild_.first;
    while (keyed || wild) {
      const bool keyedFirst = keyed && (!wild || keyed->getOrder() < wild->getOrder());
      const DBObjectProxy *next = keyedFirst ? keyed : wild;
      (keyedFirst ? keyed : wild) = next->getNextOfKey();
      if (!visit(const_cast<DBObjectProxy *>(next))) break;
    }
    return true;
  }

 private:
  struct Chain {
    DBObjectProxy *first = nullptr, *last = nullptr;
  };
  static void unlink(Chain &chain, DBObjectProxy *proxy);

  DBKeyTable<uint64_t, Chain> chains_;
  Chain wild_;  // the proxies whose type has no key
  uint64_t added_ = 0;
};

}  // namespace Quovane
