// Parses a classical metadata block, the big-endian sequence of named, typed records that MrSID
// images carry, from a stream into a metadata database. A record replaces any item of its name.
#pragma once

#include "QVIMetadataReader.h"
#include "QVIOStreamInf.h"
#include "QVStatus.h"

namespace Quovane {

class QVIMetadataClassicalReader : public QVIMetadataReader {
 public:
  // Both are borrowed; the stream stands at the block's first byte.
  QVIMetadataClassicalReader(QVIMetadataDatabase &db, QVIOStreamInf &stream);
  ~QVIMetadataClassicalReader() override;

  // QV_STATUS_METADATA_READ_FAILED for a short, malformed or unreadable block, QV_STATUS_OUT_OF_MEMORY
  // when memory runs out; the records stored before the fault stay. A record whose value count
  // disagrees with its dimensions is skipped. The stream is left just after the last byte read.
  QVStatusCode read() override;

 private:
  QVIOStreamInf *stream_;
};

}  // namespace Quovane
