// The plane store of an MG3 file: one scan of the planeset when it is opened fills an MSP table with the
// position of every subblock's first stored plane; afterwards the planes of one subblock are read with a
// table look-up and one pass of the plane reader, never a search of the file.
#pragma once

#include <memory>

#include "mg3/planes/MG3MSPTable.h"
#include "mg3/planes/MG3MemoryModel.h"
#include "mg3/planes/MG3PlaneDesc.h"
#include "mg3/planes/MG3PlaneStore.h"

namespace Quovane {

class MG3PlaneReader;

class MG3FilePlaneStore : public MG3PlaneStore {
 public:
  // The information (borrowed) must outlive the store.
  MG3FilePlaneStore(const MG3ImageInfo &info, MG3MemoryModel model);
  ~MG3FilePlaneStore() override;

  // Builds the MSP table (QV_STATUS_MG3_UNSUPPORTED_PLANE_READER for a model other than full or partial;
  // QV_STATUS_MG3_UNSUPPORTED_FORMAT unless planes per band is 32) and scans the planeset through the
  // reader, opening its stream around the scan. The scan's status wins over the closing's. Once only.
  QVStatusCode initialize(MG3PlaneReader &reader);
  // Records a subblock's first stored plane; further planes of the same subblock are ignored.
  QVStatusCode insertPlane(const MG3PlaneID &id, uint64_t first, uint64_t second) {
    // Inline: a scan calls it for every stored plane.
    if (lastValid_ && id.subband == lastSubband_ && id.subblock == lastSubblock_) return QV_STATUS_SUCCESS;
    return insertFirstPlane(id, first, second);
  }
  QVStatusCode findPlane(const MG3PlaneID &wanted, MG3PlaneReader &reader, bool &found, MG3PlaneID &id, uint64_t &first,
                         uint64_t &second);
  // True when the subblock has an MSP entry: the scan met a stored plane of it.
  bool hasEntry(uint8_t subband, uint32_t subblock) const { return table_ && table_->hasEntry(subband, subblock); }
  // Clears the bands x planes-per-band records, then fills those of every stored plane of the subblock
  // of id. A subblock without stored planes leaves them empty and answers QV_STATUS_SUCCESS.
  QVStatusCode readSubblockPlanes(const MG3PlaneID &id, MG3PlaneReader &reader, MG3PlaneDesc *records);

  MG3MemoryModel getMemoryModel() const { return model_; }

 private:
  QVStatusCode insertFirstPlane(const MG3PlaneID &id, uint64_t first, uint64_t second);

  std::unique_ptr<MG3MSPTable> table_;
  MG3MemoryModel model_;
  // The last plane inserted: further planes of its subblock need no insert.
  bool lastValid_ = false;
  uint8_t lastSubband_ = 0;
  uint32_t lastSubblock_ = 0;
};

}  // namespace Quovane
