// The partial MSP table: per row of subblocks only the first subblock inserted and a presence bit per
// column; the other subblocks of a row are found by reading forward in the file from there (or from the
// reader's last find in that row). Serves data-first planesets only. Its memory grows with the inserts
// (each stands for stored bytes of the file), so a small file claiming a huge, sparse image cannot make it
// grow without limit.
#pragma once

#include <memory>

#include "mg3/planes/MG3MSPEntry.h"
#include "mg3/planes/MG3MSPTable.h"

namespace Quovane {

class MG3PartialMSPTable : public MG3MSPTable {
 public:
  // Rows and bitmasks together may take kBaseBytes plus kBytesPerInsert for every insert so far; an
  // insert that would need more fails with QV_STATUS_MG3_OUT_OF_MEMORY.
  static const uint64_t kBaseBytes = 64ull << 20;
  static const uint64_t kBytesPerInsert = 64;

  explicit MG3PartialMSPTable(const MG3ImageInfo &info);
  ~MG3PartialMSPTable() override;

  QVStatusCode insert(const MG3PlaneID &id, uint64_t first, uint64_t second) override;
  QVStatusCode lookup(const MG3PlaneID &wanted, MG3PlaneReader &reader, bool &found, MG3PlaneID &id, uint64_t &first,
                      uint64_t &second) override;
  bool hasEntry(uint8_t subband, uint32_t subblock) const override;

 private:
  struct RowEntry {
    MG3MSPEntry *entry;
    uint32_t column;
    std::unique_ptr<uint8_t[]> present;  // bit c % 8 of byte c / 8 for column c
  };
  struct SubbandRows {
    std::unique_ptr<std::unique_ptr<RowEntry>[]> rows;  // one per block row
  };
  bool reserve(uint64_t bytes);
  // The row entry of a subblock whose presence bit is set, with its row and column; null otherwise.
  const RowEntry *presentRow(uint8_t subband, uint32_t subblock, uint32_t &row, uint32_t &column) const;

  MG3MSPEntryPool pool_;
  std::unique_ptr<SubbandRows[]> subbands_;
  uint64_t inserts_ = 0;
  uint64_t bytesUsed_ = 0;
};

}  // namespace Quovane
