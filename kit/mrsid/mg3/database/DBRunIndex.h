// During a scan, the proxy of each key of the empty packets met so far, so that an empty packet whose key
// was met before is counted in that proxy's run instead of getting one of its own.
#pragma once

#include <unordered_set>

#include "mg3/database/DBObjectProxy.h"

namespace Quovane {

class DBRunIndex {
 public:
  // The proxy whose type has the key of this one, or null.
  DBObjectProxy *find(const DBObjectType &type) const;
  // In place of the proxy of the same key, if any; false when out of memory. The proxy's type must
  // outlive the index.
  bool add(DBObjectProxy *proxy);

 private:
  // The set holds the proxies' types; a probe is a type of its own.
  struct Entry {
    const DBObjectType *type;
    DBObjectProxy *proxy;
  };
  struct Hash {
    size_t operator()(const Entry &e) const { return e.type->keyHash(); }
  };
  struct Same {
    bool operator()(const Entry &a, const Entry &b) const { return a.type->sameKey(*b.type); }
  };
  std::unordered_set<Entry, Hash, Same> entries_;
};

}  // namespace Quovane
