/*
 * Keeps proxies in singly linked chains, one for each key and one for types without a key.
 * Appending at the tail with a rising order number keeps each chain sorted, which lets
 * visitCandidates merge two of them: keyed orders 0 and 3 with wild order 1 are visited as 0, 1,
 * 3.
 */
#include "mg3/database/DBProxyIndex.h"

namespace Quovane {

bool DBProxyIndex::add(DBObjectProxy *proxy) {
  uint64_t key;
  Chain *chain = proxy->getType().indexKey(key) ? chains_.insert(key) : &wild_;
  if (!chain) return false;
  proxy->setOrder(added_++);
  proxy->setNextOfKey(nullptr);
  if (chain->last)
    chain->last->setNextOfKey(proxy);
  else
    chain->first = proxy;
  chain->last = proxy;
  return true;
}

void DBProxyIndex::remove(DBObjectProxy *proxy) {
  uint64_t key;
  // The type must give the same key as when the proxy was added, or the wrong chain is searched.
  Chain *chain = proxy->getType().indexKey(key) ? chains_.find(key) : &wild_;
  if (chain) unlink(*chain, proxy);
}

void DBProxyIndex::unlink(Chain &chain, DBObjectProxy *proxy) {
  DBObjectProxy *before = nullptr;
  for (DBObjectProxy *at = chain.first; at; before = at, at = at->getNextOfKey()) {
    if (at != proxy) continue;
    if (before)
      before->setNextOfKey(at->getNextOfKey());
    else
      chain.first = at->getNextOfKey();
    // Removing the only proxy leaves before null, so first and last both become null.
    if (chain.last == at) chain.last = before;
    at->setNextOfKey(nullptr);
    return;
  }
}

}  // namespace Quovane
