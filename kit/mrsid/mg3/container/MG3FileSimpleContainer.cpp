/*
 * Runs a container over a stream that belongs to its caller and may be closed between uses.
 * Queries that look up packets call openStream first and closeStream after the lookup; with
 * keepOpen set, closeStream leaves the stream open. Image payloads are handed out as windows over
 * a clone, so reading one does not move the container's own stream.
 */
#include "mg3/container/MG3FileSimpleContainer.h"

#include <memory>
#include <new>

#include "QVIOStreamUtils.h"
#include "QVIOSubStream.h"
#include "mg3/container/MG3HeaderPacket.h"
#include "mg3/container/MG3MG2Packet.h"
#include "mg3/container/MG3MemoryEstimate.h"
#include "mg3/container/MG3PlanesetPacket.h"
#include "mg3/container/MG3ReachableScan.h"

namespace Quovane {

QVStatusCode MG3FileSimpleContainer::open() {
  if (!stream_->isOpen()) {
    const QVStatusCode status = stream_->open();
    if (status != QV_STATUS_SUCCESS) return status;
  }
  const QVStatusCode status = MG3Container::open();
  if (status != QV_STATUS_SUCCESS) return status;
  // A negative position counts as a failed read even when the base class's open succeeded.
  if (stream_->tell() < 0) return QV_STATUS_MG3_READ_FAILED;
  return (!keepOpen_ && stream_->isOpen()) ? stream_->close() : QV_STATUS_SUCCESS;
}

QVStatusCode MG3FileSimpleContainer::readPacketDB() {
  return keepsEveryPacket() ? getPacketDB()->read(*stream_) : MG3ReachableScan::read(*stream_, *getPacketDB());
}

QVStatusCode MG3FileSimpleContainer::openStream() { return stream_->isOpen() ? QV_STATUS_SUCCESS : stream_->open(); }

QVStatusCode MG3FileSimpleContainer::closeStream() {
  return (keepOpen_ || !stream_->isOpen()) ? QV_STATUS_SUCCESS : stream_->close();
}

// Puts back the open or closed state it found, whatever keepOpen says, so asking for the size does
// not close a stream that is in use.
int64_t MG3FileSimpleContainer::getStreamSize() {
  const bool wasOpen = stream_->isOpen();
  if (!wasOpen && stream_->open() != QV_STATUS_SUCCESS) return 0;
  const int64_t size = QVIOStreamUtils::getSize(*stream_);
  if (!wasOpen && stream_->close() != QV_STATUS_SUCCESS) return 0;
  return size;
}

QVIOStreamInf *MG3FileSimpleContainer::cloneStream() { return QVIOStreamUtils::cloneAtPosition(*stream_); }

QVStatusCode MG3FileSimpleContainer::getMG2ImageStream(int32_t imageId, QVIOStreamInf *&out) {
  out = nullptr;
  const MG3PacketType templateType(7, 0, 0, imageId, 0, 0);
  QVStatusCode status = openStream();
  if (status != QV_STATUS_SUCCESS) return status;
  MG3Packet *packet;
  status = findPacket(templateType, packet);
  // Closes before the lookup's status is tested, so that a failed lookup does not skip the close.
  // The lookup's failure is returned ahead of the close's.
  const QVStatusCode closed = closeStream();
  if (status != QV_STATUS_SUCCESS) return status;
  if (closed != QV_STATUS_SUCCESS) return closed;
  const MG3MG2Packet *image = dynamic_cast<const MG3MG2Packet *>(packet);
  // The cast gives null for a null packet as well as for one of another class.
  if (!image) return QV_STATUS_MG3_INVALID_STATE;
  std::unique_ptr<QVIOStreamInf> clone(cloneStream());
  if (!clone) return QV_STATUS_FAILURE;
  std::unique_ptr<QVIOSubStream> window(new (std::nothrow) QVIOSubStream);
  if (!window) return QV_STATUS_MG3_OUT_OF_MEMORY;
  // On success the window owns the clone, hence the release below; on failure the unique_ptr still
  // frees it.
  status = window->initialize(clone.get(), image->getDataStart(), image->getDataEnd(), true);
  if (status != QV_STATUS_SUCCESS) return status;  // a refused window has not taken the clone
  clone.release();
  out = window.release();
  return QV_STATUS_SUCCESS;
}

// Looks up both packets within one opening of the stream and skips the second lookup when the
// first fails. The estimate itself needs only the image information and the size of the planeset's
// data, so it runs after the close.
QVStatusCode MG3FileSimpleContainer::estimateMemoryUsage(int32_t imageId, int64_t &bytes) {
  QVStatusCode status = openStream();
  if (status != QV_STATUS_SUCCESS) return status;
  MG3Packet *header = nullptr, *planeset = nullptr;
  status = findPacket(MG3PacketType::ofImage(MG3PacketType::kHeader, imageId), header);
  if (status == QV_STATUS_SUCCESS)
    status = findPacket(MG3PacketType::ofImage(MG3PacketType::kPlaneset, imageId), planeset);
  const QVStatusCode closed = closeStream();
  if (status != QV_STATUS_SUCCESS) return status;
  if (closed != QV_STATUS_SUCCESS) return closed;
  const MG3HeaderPacket *image = dynamic_cast<const MG3HeaderPacket *>(header);
  const MG3PlanesetPacket *planes = dynamic_cast<const MG3PlanesetPacket *>(planeset);
  if (!image || !image->getImageInfo() || !planes) return QV_STATUS_MG3_INVALID_STATE;
  return mg3EstimatePlaneIndexBytes(*image->getImageInfo(), planes->getDataSize(), bytes);
}

}  // namespace Quovane
