/*
 * Hands out entries from chunks of 1024. Growing the vector moves only the chunk pointers, so
 * entries given out earlier keep their addresses.
 */
#include "mg3/planes/MG3MSPEntry.h"

#include <new>

namespace Quovane {

MG3MSPEntry *MG3MSPEntryPool::allocate() {
  if (usedInLast_ == kChunkEntries) {
    std::unique_ptr<Chunk> chunk(new (std::nothrow) Chunk);
    if (!chunk) return nullptr;
    try {
      chunks_.push_back(std::move(chunk));
    } catch (const std::bad_alloc &) {
      return nullptr;
    }
    usedInLast_ = 0;
  }
  ++count_;
  return &chunks_.back()->entries[usedInLast_++];
}

}  // namespace Quovane
