/*
 * Takes a table entry forward to a later subblock of its row, starting from the reader's last find
 * where that shortens the way.
 */
#include "mg3/planes/MG3MSPTable.h"

#include "mg3/planes/MG3PlaneReader.h"

namespace Quovane {

QVStatusCode MG3MSPTable::readForward(MG3PlaneReader &reader, uint32_t wanted, MG3PlaneID &start, uint64_t &first,
                                      uint64_t &second, bool &reached) {
  reached = false;
  MG3MSPCache &cache = reader.getMSPCache();
  // Reading only goes forward: from 8 to 12, a find at 10 saves a stretch, while one at 13 is
  // already past.
  if (cache.valid && cache.subband == start.subband && cache.subblock >= start.subblock && cache.subblock <= wanted) {
    start = cache.id();
    first = cache.first;
    second = cache.second;
  }
  if (start.subblock != wanted) {
    MG3PlaneID next;
    const QVStatusCode status = reader.seekToSubblock(start, second, first, wanted, next, first, second);
    if (status != QV_STATUS_SUCCESS || (first == 0 && second == 0) || next.subblock != wanted) return status;
    start = next;
    cache.remember(next, first, second);
  }
  reached = true;
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
