/*
 * Serves coefficient rows from decoded strips, with two strips per subband used in turn. A row
 * missing from the current strip is taken from the background job when that job covers it, and is
 * otherwise decoded on the spot; either way the strip after it is then started in the background
 * if the scene reaches that far. planScene starts this chain and sets how far it runs. A slot's
 * ahead flag says that its job is writing the other strip, so that job has to be finished or
 * cancelled before the strip is reshaped.
 */
#include "mg3/decode/DecodeStripCache.h"

#include <algorithm>
#include <new>

namespace Quovane {

DecodeStripCache::DecodeStripCache(const MG3ImageInfo &info, RectDecoder &decoder, MG3ColorTransform *transform)
    : info_(info), decoder_(decoder), transform_(transform) {}

// Jobs write into the strips of their slot, so they are stopped before the slots are freed. slots_
// is still null when create ran out of memory.
DecodeStripCache::~DecodeStripCache() {
  if (!slots_) return;
  for (uint8_t s = 0; s < info_.getSubbandCount(); ++s) stopAhead(slots_[s]);
}

QVStatusCode DecodeStripCache::create(const MG3ImageInfo &info, RectDecoder &decoder, DecodeStripCache *&out) {
  out = nullptr;
  MG3ColorTransform *transform = nullptr;
  const QVStatusCode status = MG3ColorTransform::create(info.getTransform(), info.getBands(), transform);
  if (status != QV_STATUS_SUCCESS) return status;
  std::unique_ptr<DecodeStripCache> cache(new (std::nothrow) DecodeStripCache(info, decoder, transform));
  if (!cache) {
    // No cache was constructed to take ownership of the transform, so it is freed here. From the
    // next step on the cache's destructor does it.
    delete transform;
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  cache->slots_.reset(new (std::nothrow) Slot[info.getSubbandCount()]);
  if (!cache->slots_) return QV_STATUS_MG3_OUT_OF_MEMORY;
  out = cache.release();
  return QV_STATUS_SUCCESS;
}

void DecodeStripCache::planScene(const MG3SubbandReach *reach) {
  for (uint8_t s = 0; s < info_.getSubbandCount(); ++s) {
    Slot &slot = slots_[s];
    const MG3SubbandReach &r = reach[s];
    // Set even for a subband the scene doesn't read: a last row of -1 keeps decodeAhead from
    // starting anything there.
    slot.reach = r.lastRow;
    if (r.lastRow < 0) continue;
    if (slot.strips[slot.current].holds(r.x0, r.x1, r.firstRow)) {
      // Kept from the scene before: the strip after it comes next.
      if (!slot.ahead) decodeAhead(slot, s);
      continue;
    }
    const int32_t first = r.firstRow - r.firstRow % info_.getSubblockSize();
    // The running job already decodes the first strip this scene needs, so it is left to go on.
    if (slot.ahead && slot.strips[1 - slot.current].covers(r.x0, r.x1, first, stripEnd(s, first))) continue;
    stopAhead(slot);
    decodeAhead(slot, s, first, r.x0, r.x1);
  }
}

// The last strip of a subband may be short: with subblocks of 64 rows and a height of 100, the
// strip at 0 ends at 63 and the one at 64 ends at 99.
int32_t DecodeStripCache::stripEnd(uint8_t subband, int32_t first) const {
  return int32_t(std::min<int64_t>(int64_t(first) + info_.getSubblockSize(), info_.entry(subband).height) - 1);
}

void DecodeStripCache::stopAhead(Slot &slot) {
  if (!slot.ahead) return;
  decoder_.cancel(slot.job);
  slot.ahead = false;
}

QVStatusCode DecodeStripCache::decodeStrip(Slot &slot, uint8_t subband, int32_t x0, int32_t x1, int32_t first,
                                           int32_t last) {
  const uint16_t bands = info_.getBands();
  Strip &next = slot.strips[1 - slot.current];
  if (slot.ahead && next.covers(x0, x1, first, last)) {
    // Decoded in the background already, or being decoded: its answer is the strip's.
    slot.ahead = false;
    // ahead is cleared first because finish uses up the job, whatever its result. On failure
    // current doesn't move, so the half-made strip is not served.
    const QVStatusCode status = decoder_.finish(slot.job);
    if (status != QV_STATUS_SUCCESS) return status;
    slot.current = 1 - slot.current;
    next.markValid();
    return QV_STATUS_SUCCESS;
  }
  // A job for some other range is of no use now, and its slot.job may be needed below.
  stopAhead(slot);
  Strip &strip = slot.strips[slot.current];
  if (!strip.reshape(bands, x0, x1, first, last)) return QV_STATUS_MG3_OUT_OF_MEMORY;
  const MG3Rect rect(x0, first, x1, last);
  QVStatusCode status;
  // Jobs are handed the colour transform along with the rectangle. The serial path has to apply it
  // itself, once over the whole strip.
  if (decoder_.isParallel()) {
    status = decoder_.start(slot.job, strip.bands(), subband, rect, transform_.get(), false);
    if (status == QV_STATUS_SUCCESS) status = decoder_.finish(slot.job);
  } else {
    status = decoder_.decodeRect(strip.bands(), subband, rect);
    if (status == QV_STATUS_SUCCESS && transform_->isActive())
      transform_->apply(strip.bands(), 1, strip.width() * strip.rows());
  }
  if (status != QV_STATUS_SUCCESS) return status;
  strip.markValid();
  return QV_STATUS_SUCCESS;
}

void DecodeStripCache::decodeAhead(Slot &slot, uint8_t subband) {
  const Strip &strip = slot.strips[slot.current];
  const int32_t first = strip.lastRow() + 1;
  // A subband whose rows end here, or whose reach does, gets no further strip.
  if (first <= slot.reach && first < int64_t(info_.entry(subband).height))
    decodeAhead(slot, subband, first, strip.firstColumn(), strip.lastColumn());
}

void DecodeStripCache::decodeAhead(Slot &slot, uint8_t subband, int32_t first, int32_t x0, int32_t x1) {
  if (!decoder_.isParallel()) return;
  const int32_t last = stripEnd(subband, first);
  Strip &next = slot.strips[1 - slot.current];
  // Without memory or a job nothing is decoded ahead; the strip is then decoded when it is asked for.
  if (!next.reshape(info_.getBands(), x0, x1, first, last)) return;
  slot.ahead = decoder_.start(slot.job, next.bands(), subband, MG3Rect(x0, first, x1, last), transform_.get(), true) ==
               QV_STATUS_SUCCESS;
}

// Fills rows with pointers into the current strip. They hold only until a later call for the same
// subband needs another strip, since the strip they point into may then be reshaped for new rows.
QVStatusCode DecodeStripCache::getRows(const int32_t **rows, uint8_t subband, int32_t row, int32_t x0, int32_t x1) {
  Slot &slot = slots_[subband];
  if (!slot.strips[slot.current].holds(x0, x1, row)) {
    // Strips start on multiples of the subblock size: with 64, row 70 belongs to the strip that
    // starts at 64.
    const int32_t first = row - row % info_.getSubblockSize();
    const QVStatusCode status = decodeStrip(slot, subband, x0, x1, first, stripEnd(subband, first));
    if (status != QV_STATUS_SUCCESS) return status;
    ++stripsDecoded_;
    decodeAhead(slot, subband);
  }
  const Strip &strip = slot.strips[slot.current];
  for (uint16_t b = 0; b < info_.getBands(); ++b) rows[b] = strip.row(b, row);
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
