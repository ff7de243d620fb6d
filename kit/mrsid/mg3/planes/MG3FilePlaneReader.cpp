/*
 * Manages what the planeset readers share: an owned stream whose length is measured once, buffer
 * slots, and a growing arena for one subblock's planes. A reader notes each plane as an offset in
 * placed_, fills the arena, then calls publish() to turn the offsets into pointers. Those pointers
 * last only until the next read reuses or replaces the arena.
 */
#include "mg3/planes/MG3FilePlaneReader.h"

#include <cstring>
#include <new>

namespace Quovane {

MG3FilePlaneReader::MG3FilePlaneReader(const MG3ImageInfo &info, const MG3PlanesetPacket &packet, QVIOStreamInf *stream,
                                       bool hasPlaneValues, bool keepOpen, unsigned slotCount, uint32_t slotCapacity,
                                       uint32_t firstSlotCapacity)
    : info_(info),
      packet_(packet),
      hasPlaneValues_(hasPlaneValues),
      keepOpen_(keepOpen),
      longForm_(packet.getVersionMinor() == 1),
      planesPerBand_(info.getPlanesPerBand()),
      bands_(info.getBands()) {
  slots_.reserve(slotCount);
  for (unsigned i = 0; i < slotCount; ++i)
    slots_.push_back(std::make_unique<MG3StreamBuffer>(i == 0 ? firstSlotCapacity : slotCapacity));
  // Adopted last, and no derived constructor may fail after it: when a slot cannot be made, the caller
  // still owns the stream.
  stream_.reset(stream);
}

MG3FilePlaneReader::~MG3FilePlaneReader() {}

QVStatusCode MG3FilePlaneReader::openStream() {
  if (!stream_->isOpen()) {
    const QVStatusCode status = stream_->open();
    if (status != QV_STATUS_SUCCESS) return status;
  }
  // The length outlives closeStream(), so a reopened stream is not measured again and the checks
  // keep using the first result.
  if (!lengthKnown_) {
    if (stream_->seek(0, QV_SEEK_FROM_END) != QV_STATUS_SUCCESS) return QV_STATUS_MG3_READ_FAILED;
    const int64_t length = stream_->tell();
    if (length < 0) return QV_STATUS_MG3_READ_FAILED;
    streamLength_ = static_cast<uint64_t>(length);
    lengthKnown_ = true;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3FilePlaneReader::closeStream() {
  if (keepOpen_ || !stream_->isOpen()) return QV_STATUS_SUCCESS;
  return stream_->close();
}

// Each call overwrites the previous note, and the fixed failure status lets a check return this
// call directly.
QVStatusCode MG3FilePlaneReader::pastEnd(MG3Shortfall::Need need, uint64_t position, uint64_t count) {
  shortfall_.need = need;
  shortfall_.fileLength = streamLength_;
  shortfall_.offset = position;
  shortfall_.length = count;
  return QV_STATUS_MG3_READ_FAILED;
}

uint8_t *MG3FilePlaneReader::arenaAt(uint64_t used, uint64_t count) {
  const uint64_t needed = used + count;
  // A subblock whose stored planes hold no bytes still gets a place: what a read answers must not hang
  // on whether an earlier read made the arena.
  if (!arena_ || needed > arenaCapacity_) {
    // Capacity doubles until it fits: from 4096, a need of 10000 gives 16384.
    uint64_t capacity = arenaCapacity_ ? arenaCapacity_ : 4096;
    while (capacity < needed) capacity *= 2;
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
    if (!grown) return nullptr;
    // Only the first `used` bytes move to the new arena; the rest is uninitialised until a read
    // fills it.
    if (used) std::memcpy(grown.get(), arena_.get(), used);
    arena_ = std::move(grown);
    arenaCapacity_ = capacity;
  }
  return arena_.get() + used;
}

void MG3FilePlaneReader::publish(MG3PlaneDesc *records) {
  // Records without a placed plane are not touched, so the caller must have cleared them
  // beforehand.
  for (const Placed &p : placed_) {
    MG3PlaneDesc &record = records[p.record];
    record.set(arena_.get() + p.offset, p.length, false, p.raw);
    if (hasPlaneValues_) record.setValue(p.value);
  }
}

}  // namespace Quovane
