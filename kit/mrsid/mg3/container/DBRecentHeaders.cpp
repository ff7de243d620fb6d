#include "mg3/container/DBRecentHeaders.h"

#include <cstring>

namespace Quovane {

const DBRecentHeaders::Kept *DBRecentHeaders::match(const uint8_t *bytes, size_t available) const {
  for (size_t i = 0; i < count_; ++i) {
    const Kept &k = kept_[i];
    if (k.header <= available && std::memcmp(bytes, k.bytes, k.header) == 0) return &k;
  }
  return nullptr;
}

void DBRecentHeaders::remember(const uint8_t *bytes, size_t header, int64_t length, DBObjectProxy *run) {
  if (header > sizeof kept_[0].bytes) return;
  Kept &k = kept_[next_];
  k.header = header;
  k.length = length;
  k.run = run;
  std::memcpy(k.bytes, bytes, header);
  next_ = (next_ + 1) % kKept;
  if (count_ < kKept) ++count_;
}

}  // namespace Quovane
