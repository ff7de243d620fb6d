/*
 * Builds the table of first stored planes in one scan and then serves subblocks from it. During
 * initialize() the reader calls back into insertPlane() for what it meets. Later,
 * readSubblockPlanes() looks up a subblock's two positions and passes them unchanged to the
 * reader, which alone knows what they mean. The same kind of reader must therefore serve both the
 * scan and the later reads.
 */
#include "mg3/planes/MG3FilePlaneStore.h"

#include <new>

#include "mg3/container/MG3ImageInfo.h"
#include "mg3/planes/MG3FullMSPTable.h"
#include "mg3/planes/MG3PartialMSPTable.h"
#include "mg3/planes/MG3PlaneReader.h"

namespace Quovane {

MG3FilePlaneStore::MG3FilePlaneStore(const MG3ImageInfo &info, MG3MemoryModel model)
    : MG3PlaneStore(info), model_(model) {}

MG3FilePlaneStore::~MG3FilePlaneStore() {}

QVStatusCode MG3FilePlaneStore::initialize(MG3PlaneReader &reader) {
  // The table stays in place even when the scan fails, so a second call is refused then too.
  if (table_) return QV_STATUS_MG3_INVALID_STATE;
  // Subblocks are decoded from 32 plane records a band; no other count is coherent.
  if (info_.getPlanesPerBand() != MG3ImageInfo::kPlanesPerBand) return QV_STATUS_MG3_UNSUPPORTED_FORMAT;
  if (model_ != MG3_MEMORY_MODEL_FULL && model_ != MG3_MEMORY_MODEL_PARTIAL)
    return QV_STATUS_MG3_UNSUPPORTED_PLANE_READER;
  QVStatusCode status = reader.openStream();
  if (status != QV_STATUS_SUCCESS) return status;
  // The full table's memory is bounded by the file's length, which the open measured.
  if (model_ == MG3_MEMORY_MODEL_FULL)
    table_.reset(new (std::nothrow) MG3FullMSPTable(info_, reader.getStreamLength(), reader.readsFromFirstPosition(),
                                                    reader.readsAlongRows() ? MG3FullMSPTable::kMaxGroupColumns : 1));
  else
    table_.reset(new (std::nothrow) MG3PartialMSPTable(info_));
  // The table must exist before the scan, whose callbacks insert into it. The stream is closed
  // whatever the outcome.
  status = table_ ? reader.scan(*this) : QV_STATUS_MG3_OUT_OF_MEMORY;
  const QVStatusCode closed = reader.closeStream();
  return status != QV_STATUS_SUCCESS ? status : closed;
}

// Remembering one subblock is enough to drop its later planes, because a scan meets them one after
// another. table_ is used unchecked, so initialize() must have made it.
QVStatusCode MG3FilePlaneStore::insertFirstPlane(const MG3PlaneID &id, uint64_t first, uint64_t second) {
  lastValid_ = true;
  lastSubband_ = id.subband;
  lastSubblock_ = id.subblock;
  return table_->insert(id, first, second);
}

QVStatusCode MG3FilePlaneStore::findPlane(const MG3PlaneID &wanted, MG3PlaneReader &reader, bool &found, MG3PlaneID &id,
                                          uint64_t &first, uint64_t &second) {
  // Cleared first, so that found is defined even when the call is refused.
  found = false;
  if (!table_) return QV_STATUS_MG3_INVALID_STATE;
  return table_->lookup(wanted, reader, found, id, first, second);
}

QVStatusCode MG3FilePlaneStore::readSubblockPlanes(const MG3PlaneID &id, MG3PlaneReader &reader,
                                                   MG3PlaneDesc *records) {
  // The caller's array must have room for this many records, for example 96 with 3 bands of 32
  // planes. Opening and closing the stream is also left to the caller.
  const uint32_t count = uint32_t(info_.getBands()) * info_.getPlanesPerBand();
  for (uint32_t i = 0; i < count; ++i) records[i].clear();
  bool found;
  MG3PlaneID first;
  uint64_t firstPosition, secondPosition;
  // No particular band or plane is asked for, since reading has to start at whichever stored plane
  // comes first.
  const MG3PlaneID wanted(id.subband, id.subblock, MG3PlaneID::kAnyBand, MG3PlaneID::kAnyPlane);
  QVStatusCode status = findPlane(wanted, reader, found, first, firstPosition, secondPosition);
  if (status != QV_STATUS_SUCCESS || !found) return status;
  status = reader.readPlanes(first, firstPosition, secondPosition, records);
  // A failed read leaves no record pointing at planes it did not finish.
  if (status != QV_STATUS_SUCCESS)
    for (uint32_t i = 0; i < count; ++i) records[i].clear();
  return status;
}

}  // namespace Quovane
