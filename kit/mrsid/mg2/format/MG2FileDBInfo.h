// The image database of a generation-2 image in a file or an MG2Image payload: parses the header
// and the subband tables once, then serves blocks and code blocks from the stream.
#pragma once

#include <cstdint>
#include <memory>

#include "QVIOStreamInf.h"
#include "mg2/format/MG2DBInfo.h"

namespace Quovane {

class MG2FileDBInfo : public MG2DBInfo {
 public:
  // The stream is borrowed. keepOpen leaves it open between uses; cacheBlocks keeps every block
  // read for the life of the database.
  MG2FileDBInfo(QVIOStreamInf &stream, bool dither, bool keepOpen, bool cacheBlocks);
  ~MG2FileDBInfo() override;

  // Builds the index: the statuses of the header and tables, QV_STATUS_MG2_SEEK_FAILED when the stream
  // cannot be opened, reached or closed. The runtime's allocator throws when it fails, for the reader's
  // guard.
  QVStatusCode initialize();
  MG2DBInfo *clone() override;
  QVStatusCode openStream() override;
  QVStatusCode closeStream() override;

  uint32_t getMetadataOffset() const { return metadataOffset_; }
  QVIOStreamInf &getStream() const { return stream_; }

  // Parses the header at the stream's position and answers its metadata offset.
  static QVStatusCode readMetadataOffset(QVIOStreamInf &stream, uint32_t &offset);

 private:
  QVStatusCode build();
  QVStatusCode readSubband(const MG2FileHeader &header, uint32_t subband, uint64_t length);

  QVIOStreamInf &stream_;
  std::unique_ptr<QVIOStreamInf> ownedStream_;
  bool keepOpen_;
  bool cacheBlocks_;
  uint32_t metadataOffset_ = 0;
};

}  // namespace Quovane
