/*
 * Builds an image's index by reading the header and the subband tables from one stream.
 * initialize() opens the stream, lets build() parse, and closes it again unless keepOpen_ is set.
 * build() sets the layout before the crop and the subbands, then passes each nonzero table offset
 * to readSubband, which works out where that subband's data ends.
 */
#include "mg2/format/MG2FileDBInfo.h"

#include "QVIOStreamUtils.h"
#include "mg2/format/MG2FileSubbandInfo.h"
#include "mg2/format/MG2StreamIO.h"

namespace Quovane {

namespace {

// The bytes that close an image without metadata and follow its last code block.
constexpr uint64_t kTrailerSize = 2;

}  // namespace

// Locking is passed as false, so lock() and unlock() do not touch the mutex.
MG2FileDBInfo::MG2FileDBInfo(QVIOStreamInf &stream, bool dither, bool keepOpen, bool cacheBlocks)
    : MG2DBInfo(dither, false), stream_(stream), keepOpen_(keepOpen), cacheBlocks_(cacheBlocks) {}

MG2FileDBInfo::~MG2FileDBInfo() = default;

QVStatusCode MG2FileDBInfo::openStream() {
  if (stream_.isOpen()) return QV_STATUS_SUCCESS;
  const QVStatusCode status = stream_.open();
  // Memory that ran out is told as such; any other failure is the database's stream failing it.
  if (status == QV_STATUS_SUCCESS || status == QV_STATUS_OUT_OF_MEMORY || status == QV_STATUS_STREAM_OUT_OF_MEMORY)
    return status;
  return QV_STATUS_MG2_SEEK_FAILED;
}

QVStatusCode MG2FileDBInfo::closeStream() {
  if (keepOpen_ || !stream_.isOpen()) return QV_STATUS_SUCCESS;
  return stream_.close() == QV_STATUS_SUCCESS ? QV_STATUS_SUCCESS : QV_STATUS_MG2_SEEK_FAILED;
}

QVStatusCode MG2FileDBInfo::readMetadataOffset(QVIOStreamInf &stream, uint32_t &offset) {
  MG2FileHeader header;
  const QVStatusCode status = header.read(stream);
  if (status == QV_STATUS_SUCCESS) offset = header.getMetadataOffset();
  return status;
}

MG2DBInfo *MG2FileDBInfo::clone() {
  try {
    std::unique_ptr<QVIOStreamInf> copy(stream_.clone());
    if (!copy) return nullptr;
    // The new database holds only a reference to the copied stream, so it also takes ownership of
    // it; moving the pointer leaves the stream in place and the reference valid. The index is
    // parsed anew from the copy, and a failure at any step yields null.
    std::unique_ptr<MG2FileDBInfo> database(new MG2FileDBInfo(*copy, getDither(), keepOpen_, cacheBlocks_));
    database->ownedStream_ = std::move(copy);
    return database->initialize() == QV_STATUS_SUCCESS ? database.release() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

QVStatusCode MG2FileDBInfo::initialize() {
  QVStatusCode status = openStream();
  if (status != QV_STATUS_SUCCESS) return status;
  status = build();
  // The stream is closed even when build() returns a failure, whose status then takes precedence
  // over that of closing.
  const QVStatusCode closed = closeStream();
  return status != QV_STATUS_SUCCESS ? status : closed;
}

QVStatusCode MG2FileDBInfo::build() {
  if (!MG2StreamIO::seekTo(stream_, 0)) return QV_STATUS_MG2_SEEK_FAILED;
  MG2FileHeader header;
  QVStatusCode status = header.read(stream_);
  if (status != QV_STATUS_SUCCESS) return status;
  // Block entries hold one offset per band; an image has one to four.
  if (header.getNumBands() == 0 || header.getNumBands() > MG2Format::kMaxBands) {
    return QV_STATUS_MG2_READ_FAILED;
  }
  metadataOffset_ = header.getMetadataOffset();
  setImageLayout(header);
  if (header.hasCrop()) setCrop(header.getCrop());
  const int64_t length = QVIOStreamUtils::getSize(stream_);
  if (length < 0) return QV_STATUS_MG2_SEEK_FAILED;
  for (uint32_t s = 0; s < header.getNumSubbands(); ++s) {
    // A zero offset means the subband has no table, so its entry stays null.
    if (header.getSubbandOffset(s) == 0) continue;
    status = readSubband(header, s, uint64_t(length));
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG2FileDBInfo::readSubband(const MG2FileHeader &header, uint32_t subband, uint64_t length) {
  const uint64_t table = header.getSubbandOffset(subband);
  if (!MG2StreamIO::seekTo(stream_, table)) return QV_STATUS_MG2_SEEK_FAILED;
  MG2SubbandTableHeader tableHeader;
  QVStatusCode status = tableHeader.read(stream_);
  if (status != QV_STATUS_SUCCESS || tableHeader.blockCount == 0) return status;
  uint64_t end = 0;
  // The data ends at the next nonzero table offset, else at the metadata offset, else before the
  // trailer. With offsets 100, 0 and 500, subband 0 ends at 500; in a 1000-byte file without
  // metadata the last one ends at 998.
  for (uint32_t next = subband + 1; next < header.getNumSubbands() && end == 0; ++next) {
    end = header.getSubbandOffset(next);
  }
  if (end == 0) end = metadataOffset_;
  if (end == 0) end = length >= kTrailerSize ? length - kTrailerSize : 0;
  // Table offsets that do not ascend are refused here, as is an end beyond the file.
  if (end <= table || end > length) return QV_STATUS_MG2_READ_FAILED;
  std::unique_ptr<MG2FileSubbandInfo> info(new MG2FileSubbandInfo(subband, *this, stream_, table, tableHeader));
  status = info->readTable(cacheBlocks_, end);
  if (status != QV_STATUS_SUCCESS) return status;
  // The subband is registered only once its table has been read in full.
  setSubbandInfo(subband, std::move(info));
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
