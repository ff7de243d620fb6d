/*
 * Turns one subband's table into a grid of block rectangles, then loads single blocks from the
 * same stream. readTable has to succeed first: it checks the block count, passes each rectangle to
 * addBlock, works out where each block's data stops and calls buildGrid. After that readBlock
 * answers from the cache or through loadBlock, which rereads the block's entry and bounds each
 * band by the next data offset. The stream position is shared, so readTable, loadBlock and
 * readBytes each seek to an absolute position before reading.
 */
#include "mg2/format/MG2FileSubbandInfo.h"

#include <algorithm>

#include "QVByteOrder.h"
#include "mg2/format/FileBand.h"
#include "mg2/format/MG2DBInfo.h"
#include "mg2/format/MG2Format.h"
#include "mg2/format/MG2StreamIO.h"

namespace Quovane {

namespace {

// Block entries read at a time: a few kilobytes.
constexpr uint32_t kEntriesPerRead = 256;

}  // namespace

MG2FileSubbandInfo::MG2FileSubbandInfo(uint32_t subband, MG2DBInfo &database, QVIOStreamInf &stream,
                                       uint64_t tableOffset, const MG2SubbandTableHeader &table)
    : MG2SubbandInfo(subband, database, table.ditherColumn, table.ditherRow),
      stream_(stream),
      tableOffset_(tableOffset),
      blockCount_(table.blockCount) {}

QVStatusCode MG2FileSubbandInfo::readTable(bool cacheBlocks, uint64_t end) {
  const uint32_t bands = getDatabase().getNumBands();
  const uint64_t entrySize = MG2SubbandTableHeader::entrySize(bands);
  // The test below checks end < entriesStart first because the unsigned subtraction would
  // otherwise wrap. With 3 bands an entry takes 28 bytes, so 100 bytes of room admit at most 3
  // entries.
  const uint64_t entriesStart = tableOffset_ + MG2SubbandTableHeader::kHeaderSize;
  uint32_t width = 0, height = 0;
  getDatabase().getSubbandSize(getSubband(), width, height);
  // Before anything is sized by the block count: the entries must fit in the subband, and blocks, which
  // tile the subband one to a cell, are no more than its samples, however many bytes follow the table.
  if (end < entriesStart || blockCount_ > (end - entriesStart) / entrySize || blockCount_ > uint64_t(width) * height) {
    return QV_STATUS_MG2_READ_FAILED;
  }
  end_ = end;
  tableEnd_ = entriesStart + blockCount_ * entrySize;
  if (!MG2StreamIO::seekTo(stream_, entriesStart)) return QV_STATUS_MG2_SEEK_FAILED;
  // The count is a claim: the entries are read and checked a piece at a time, so that what a table
  // costs follows the entries that can be, up to the first that cannot.
  std::vector<uint32_t> values(size_t(std::min(blockCount_, kEntriesPerRead)) * (bands + 4));
  // Grows with the accepted entries instead of being sized by the claimed count.
  std::vector<uint64_t> firstData;
  for (uint32_t j = 0; j < blockCount_;) {
    const uint32_t count = std::min(blockCount_ - j, kEntriesPerRead);
    if (!MG2StreamIO::readUint32s(stream_, values.data(), count * (bands + 4))) return QV_STATUS_MG2_READ_FAILED;
    for (uint32_t i = 0; i < count; ++i, ++j) {
      const uint32_t *entry = values.data() + size_t(i) * (bands + 4);
      uint64_t first = 0;
      // Keeps the first non-zero band offset as the start of the block's data; it stays 0 when the
      // block has no band data.
      for (uint32_t k = 0; k < bands && first == 0; ++k) first = entry[k];
      const uint32_t *r = entry + bands;
      // The limit makes the casts to int32_t below keep their values. It also refuses an entry
      // still holding the FF filler of a reserved table, whose coordinates read as 0xFFFFFFFF.
      for (uint32_t v = 0; v < 4; ++v) {
        if (r[v] > MG2Format::kMaxDimension) return QV_STATUS_MG2_READ_FAILED;
      }
      const QVStatusCode status =
          addBlock(MG2Rect{int32_t(r[0]), int32_t(r[1]), int32_t(r[2]), int32_t(r[3])}, width, height);
      if (status != QV_STATUS_SUCCESS) return status;
      firstData.push_back(first);
    }
  }
  // Filled from the back so that a block without data passes on the start of the next block that
  // has some. First offsets 100, 0, 300 with end 400 give 300, 300, 400.
  followingData_.assign(blockCount_, end);
  for (uint32_t j = blockCount_; j-- > 1;) {
    followingData_[j - 1] = firstData[j] != 0 ? firstData[j] : followingData_[j];
  }
  const QVStatusCode status = buildGrid();
  if (status != QV_STATUS_SUCCESS) return status;
  // A non-empty cache_ is also the flag by which readBlock knows that blocks are kept.
  if (cacheBlocks) cache_.resize(blockCount_);
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG2FileSubbandInfo::readBlock(uint32_t index, MG2Block *&block, bool &owned) {
  block = nullptr;
  owned = false;
  if (index >= blockCount_) return QV_STATUS_MG2_READ_FAILED;
  if (!cache_.empty() && cache_[index]) {
    block = cache_[index].get();
    return QV_STATUS_SUCCESS;
  }
  // A block that fails part way is destroyed here and never reaches the cache, so a later call
  // tries it again.
  std::unique_ptr<MG2Block> loaded;
  const QVStatusCode status = loadBlock(index, loaded);
  if (status != QV_STATUS_SUCCESS) return status;
  if (!cache_.empty()) {
    cache_[index] = std::move(loaded);
    block = cache_[index].get();
  } else {
    block = loaded.release();
    owned = true;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG2FileSubbandInfo::loadBlock(uint32_t index, std::unique_ptr<MG2Block> &block) {
  const uint32_t bands = getDatabase().getNumBands();
  if (!MG2StreamIO::seekTo(stream_, MG2SubbandTableHeader::entryPosition(tableOffset_, index, bands))) {
    return QV_STATUS_MG2_SEEK_FAILED;
  }
  MG2BlockEntry entry;
  QVStatusCode status = entry.read(stream_, bands);
  if (status != QV_STATUS_SUCCESS) return status;
  // The rectangle comes from the grid, which readTable has checked, and not from the entry just
  // reread.
  const MG2Rect rect = getBlockRect(index);
  block.reset(new MG2Block(bands, index, rect));
  const uint32_t width = static_cast<uint32_t>(rect.width());
  const uint32_t height = static_cast<uint32_t>(rect.height());
  for (uint32_t k = 0; k < bands; ++k) {
    const uint64_t offset = entry.bandOffsets[k];
    // Offset 0 means the block has no data for this band, so the band is left unset and is no
    // error.
    if (offset == 0) continue;
    // A band ends where the next band with data starts, or at the following block's data when none
    // is left. Offsets 500, 0, 900 end band 0 at 900 and band 2 at followingData_[index].
    uint64_t bandEnd = followingData_[index];
    for (uint32_t next = k + 1; next < bands; ++next) {
      if (entry.bandOffsets[next] != 0) {
        bandEnd = entry.bandOffsets[next];
        break;
      }
    }
    // Band blocks lie after the table and inside the subband, in band order.
    if (offset < tableEnd_ || bandEnd > end_) return QV_STATUS_MG2_READ_FAILED;
    std::unique_ptr<FileBand> band(new FileBand(*this, bandEnd));
    status = band->read(stream_, offset, width, height);
    if (status != QV_STATUS_SUCCESS) return status;
    block->setBand(k, std::move(band));
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG2FileSubbandInfo::readBytes(uint64_t offset, uint32_t length, const uint8_t *&data) {
  // The buffer only grows, and growing may move it, so a pointer from an earlier call must not be
  // kept.
  if (buffer_.size() < length) buffer_.resize(length);
  if (!MG2StreamIO::seekTo(stream_, offset)) return QV_STATUS_MG2_SEEK_FAILED;
  if (!MG2StreamIO::readExact(stream_, buffer_.data(), length)) return QV_STATUS_MG2_READ_FAILED;
  data = buffer_.data();
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
