// The container over a kit stream that its caller owns. Unless keepOpen is set, the stream is closed
// after open, and every user opens it around a query that loads a packet.
#pragma once

#include "QVIOStreamInf.h"
#include "mg3/container/MG3Container.h"

namespace Quovane {

class MG3FileSimpleContainer : public MG3Container {
 public:
  // The stream is borrowed; the caller leaves it at the start of the file.
  MG3FileSimpleContainer(QVIOStreamInf *stream, bool keepOpen) : stream_(stream), keepOpen_(keepOpen) {}
  ~MG3FileSimpleContainer() override {}

  QVStatusCode open() override;
  // The file header and the packets from the stream's position: those that the reads of the file's
  // images can ask about (MG3ReachableScan), or with keepsEveryPacket every packet in its place.
  QVStatusCode readPacketDB() override;

  QVStatusCode openStream();
  QVStatusCode closeStream();
  // The stream's length, opening and closing a closed stream for it; 0 when that fails.
  int64_t getStreamSize();
  // A new stream over the file standing where the stream stands, owned by the caller; or null. Memory
  // that runs out throws std::bad_alloc, for the stage's guard to answer.
  QVIOStreamInf *cloneStream();
  // A window of the file over the image's MG2Image payload, owned by the caller.
  QVStatusCode getMG2ImageStream(int32_t imageId, QVIOStreamInf *&out);
  // The bytes the image's plane index takes when kept whole (see MG3MemoryEstimate.h), opening the
  // stream around the packet queries. QV_STATUS_MG3_INVALID_STATE without a Header or Planeset packet
  // for the image.
  QVStatusCode estimateMemoryUsage(int32_t imageId, int64_t &bytes);

  QVIOStreamInf *getStream() const { return stream_; }
  bool keepsOpen() const { return keepOpen_; }

 private:
  QVIOStreamInf *stream_;
  bool keepOpen_;
};

}  // namespace Quovane
