/*
 * Keeps one entry for each row of subblocks with stored planes, and a bit mask of the columns that
 * have any. insert builds the levels on demand, from subbands to rows to a row's entry, and
 * charges the arrays and row entries to a byte allowance first. lookup checks the mask, then has
 * readForward go from the row's entry to the wanted subblock. Inserts within a row need to run
 * left to right, since the first one fixes where reading starts.
 */
#include "mg3/planes/MG3PartialMSPTable.h"

#include <new>

#include "mg3/container/MG3ImageInfo.h"
#include "mg3/planes/MG3PlaneReader.h"

namespace Quovane {

MG3PartialMSPTable::MG3PartialMSPTable(const MG3ImageInfo &info) : MG3MSPTable(info) {}

MG3PartialMSPTable::~MG3PartialMSPTable() {}

// The allowance grows with the inserts seen so far, so row counts claimed by a header cannot claim
// memory alone. Comparing with what is left avoids a sum that could wrap, and the first test keeps
// that subtraction from going below zero.
bool MG3PartialMSPTable::reserve(uint64_t bytes) {
  const uint64_t limit = kBaseBytes + kBytesPerInsert * inserts_;
  if (bytesUsed_ > limit || bytes > limit - bytesUsed_) return false;
  bytesUsed_ += bytes;
  return true;
}

QVStatusCode MG3PartialMSPTable::insert(const MG3PlaneID &id, uint64_t first, uint64_t second) {
  // Counted before any reserve, so this insert's own share is already in the limit.
  ++inserts_;
  if (id.subband >= info_.getSubbandCount()) return QV_STATUS_MG3_INCONSISTENT_DATA;
  const MG3LevelEntry &level = info_.entry(id.subband);
  if (level.columns == 0 || id.subblock >= uint64_t(level.rows) * level.columns) return QV_STATUS_MG3_INCONSISTENT_DATA;
  if (!subbands_) {
    if (!reserve(sizeof(SubbandRows) * info_.getSubbandCount())) return QV_STATUS_MG3_OUT_OF_MEMORY;
    subbands_.reset(new (std::nothrow) SubbandRows[info_.getSubbandCount()]);
    if (!subbands_) return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  SubbandRows &subband = subbands_[id.subband];
  if (!subband.rows) {
    if (!reserve(sizeof(void *) * uint64_t(level.rows))) return QV_STATUS_MG3_OUT_OF_MEMORY;
    subband.rows.reset(new (std::nothrow) std::unique_ptr<RowEntry>[level.rows]);
    if (!subband.rows) return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  const uint32_t row = id.subblock / level.columns, column = id.subblock % level.columns;
  std::unique_ptr<RowEntry> &rowEntry = subband.rows[row];
  if (!rowEntry) {
    // One bit a column, rounded up to whole bytes: 10 columns take 2.
    const uint32_t maskBytes = (uint32_t(level.columns) + 7) / 8;
    if (!reserve(sizeof(RowEntry) + maskBytes)) return QV_STATUS_MG3_OUT_OF_MEMORY;
    // Built aside and attached only when complete, so a failed allocation leaves the row empty
    // instead of holding an entry with null parts that presentRow or lookup would follow.
    std::unique_ptr<RowEntry> made(new (std::nothrow) RowEntry{nullptr, column, nullptr});
    if (!made) return QV_STATUS_MG3_OUT_OF_MEMORY;
    made->present.reset(new (std::nothrow) uint8_t[maskBytes]());
    made->entry = pool_.allocate();
    if (!made->present || !made->entry) return QV_STATUS_MG3_OUT_OF_MEMORY;
    made->entry->first = first;
    made->entry->second = second;
    made->entry->band = id.band;
    made->entry->plane = id.plane;
    rowEntry = std::move(made);
  }
  // Set for repeats as well, which changes nothing. Column 10 is bit 2 of byte 1.
  rowEntry->present[column / 8] |= static_cast<uint8_t>(1u << (column % 8));
  return QV_STATUS_SUCCESS;
}

// Null unless the subblock's own bit is set; row and column are filled only once the subblock is
// known to lie inside the subband.
const MG3PartialMSPTable::RowEntry *MG3PartialMSPTable::presentRow(uint8_t subband, uint32_t subblock, uint32_t &row,
                                                                   uint32_t &column) const {
  if (!subbands_ || subband >= info_.getSubbandCount()) return nullptr;
  const SubbandRows &rows = subbands_[subband];
  const MG3LevelEntry &level = info_.entry(subband);
  if (!rows.rows || level.columns == 0 || subblock >= uint64_t(level.rows) * level.columns) return nullptr;
  row = subblock / level.columns;
  column = subblock % level.columns;
  const RowEntry *rowEntry = rows.rows[row].get();
  return rowEntry && (rowEntry->present[column / 8] & (1u << (column % 8))) ? rowEntry : nullptr;
}

bool MG3PartialMSPTable::hasEntry(uint8_t subband, uint32_t subblock) const {
  uint32_t row = 0, column = 0;
  return presentRow(subband, subblock, row, column) != nullptr;
}

QVStatusCode MG3PartialMSPTable::lookup(const MG3PlaneID &wanted, MG3PlaneReader &reader, bool &found, MG3PlaneID &id,
                                        uint64_t &first, uint64_t &second) {
  found = false;
  uint32_t row = 0, column = 0;
  const RowEntry *rowEntry = presentRow(wanted.subband, wanted.subblock, row, column);
  if (!rowEntry) return QV_STATUS_SUCCESS;
  const MG3LevelEntry &level = info_.entry(wanted.subband);

  // Start from the row's first subblock, or from the reader's last find when it lies further along.
  const uint32_t rowStart = row * level.columns;
  // With 10 columns, subblock 23 is in row 2, which starts at 20; a row entry at column 1 makes
  // reading start from 21.
  MG3PlaneID start(wanted.subband, rowStart + rowEntry->column, rowEntry->entry->band, rowEntry->entry->plane);
  uint64_t startFirst = rowEntry->entry->first, startSecond = rowEntry->entry->second;
  bool reached;
  const QVStatusCode status = readForward(reader, wanted.subblock, start, startFirst, startSecond, reached);
  if (status != QV_STATUS_SUCCESS || !reached) return status;
  // Compared only now, because before readForward the band and plane were those of the row's first
  // entry, which may be another subblock's.
  if (!start.precedesOrEquals(wanted.band, wanted.plane)) return QV_STATUS_SUCCESS;
  found = true;
  id = start;
  first = startFirst;
  second = startSecond;
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
