#include "mg2/decode/MG2Decoder.h"

#include <algorithm>
#include <cfloat>

#include "QVGuarded.h"
#include "QVIPixel.h"
#include "QVIRasterBuffer.h"
#include "QVUtilException.h"
#include "mg2/format/MG2DBInfo.h"

namespace Quovane {

MG2Decoder::MG2Decoder(MG2DBInfo &database, QVIInterruptDelegate *interrupt)
    : database_(database), interrupt_(interrupt), pool_(QVWorkerPool::current()) {}

MG2Decoder::~MG2Decoder() {
  if (open_) database_.unlock();
}

QVStatusCode MG2Decoder::initialize() {
  freeTrees();
  planes_.release();
  return QV_STATUS_SUCCESS;
}

void MG2Decoder::freeTrees() {
  current_.reset();
  next_.reset();
  overlap_.reset();
  states_.clear();
}

// The decoder's operations are the guards of the generation-2 decode: the subband code raises its statuses
// as QVUtilException, a failure of the runtime's allocator answers QV_STATUS_OUT_OF_MEMORY and any other
// exception of the runtime QV_STATUS_MG2_UNEXPECTED_EXCEPTION.
QVStatusCode MG2Decoder::beginDecode(const MG2Rect &rect, int32_t level, uint32_t stripHeight) {
  return qvGuarded(QV_STATUS_OUT_OF_MEMORY, QV_STATUS_MG2_UNEXPECTED_EXCEPTION, [&]() -> QVStatusCode {
    if (open_) {
      freeTrees();
      open_ = false;
      const QVStatusCode status = database_.unlock();
      if (status != QV_STATUS_SUCCESS) return status;
    }
    if (stripHeight == 0) return QV_STATUS_OUT_OF_RANGE;
    const int32_t levelBefore = level_;
    const uint32_t heightBefore = stripHeight_;
    request_ = rect;
    level_ = level;
    stripHeight_ = stripHeight;
    const QVStatusCode status = database_.lock();
    if (status != QV_STATUS_SUCCESS) return status;
    open_ = true;
    nextStrip_ = 0;
    clipRegion();
    // The planes kept from the scene before serve this one (a window beside it, or the strip below)
    // only when its strips are as tall and at the same level.
    if (level_ != levelBefore || stripHeight_ != heightBefore) planes_.release();
    return QV_STATUS_SUCCESS;
  });
}

void MG2Decoder::clipRegion() {
  const int64_t width = MG2DBInfo::storedSize(database_.getWidth(), level_);
  const int64_t height = MG2DBInfo::storedSize(database_.getHeight(), level_);
  const int64_t left = std::max<int64_t>(request_.left, 0), top = std::max<int64_t>(request_.top, 0);
  const int64_t right = std::min<int64_t>(request_.right, width - 1),
                bottom = std::min<int64_t>(request_.bottom, height - 1);
  if (right < left || bottom < top) {
    clipped_ = MG2Rect{0, 1, -1, 0};
    numStrips_ = 0;
    return;
  }
  clipped_ = MG2Rect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
  numStrips_ = uint32_t((uint64_t(bottom - top) + stripHeight_) / stripHeight_);
}

MG2Rect MG2Decoder::stripRect(uint32_t index) const {
  const int64_t top = int64_t(clipped_.top) + int64_t(stripHeight_) * index;
  const int64_t bottom = std::min<int64_t>(clipped_.bottom, top + stripHeight_ - 1);
  if (index >= numStrips_ || top > bottom) return MG2Rect();
  return MG2Rect{clipped_.left, int32_t(top), clipped_.right, int32_t(bottom)};
}

QVStatusCode MG2Decoder::decodeStrip(QVIRasterBuffer &buffer) {
  const MG2Rect strip = stripRect(nextStrip_);
  if (!strip.isEmpty()) {
    // The stream is closed after a failed decode too; closing a stream that did not open does nothing.
    const QVStatusCode status =
        qvGuarded(QV_STATUS_OUT_OF_MEMORY, QV_STATUS_MG2_UNEXPECTED_EXCEPTION, [&]() -> QVStatusCode {
          const QVStatusCode opened = database_.openStream();
          if (opened == QV_STATUS_SUCCESS) decodeStripTrees(strip, buffer);
          return opened;
        });
    const QVStatusCode closed = database_.closeStream();
    if (status != QV_STATUS_SUCCESS) return status;
    if (closed != QV_STATUS_SUCCESS) return closed;
  }
  ++nextStrip_;
  return QV_STATUS_SUCCESS;
}

void MG2Decoder::decodeStripTrees(const MG2Rect &strip, QVIRasterBuffer &buffer) {
  current_.reset();
  if (next_) {
    current_ = std::move(next_);
    if (overlap_) {
      std::unique_ptr<MG2Subband> rest = current_->subtract(*overlap_, nullptr);
      decodeCodeBlocks(*rest);
      current_->merge(*rest);
      current_->merge(*overlap_);
      overlap_.reset();
    } else {
      decodeCodeBlocks(*current_);
    }
  } else {
    current_ = database_.newSubbandTree(strip, level_);
    current_->setPlaneStore(&planes_);
    decodeCodeBlocks(*current_);
  }
  const MG2Rect following = stripRect(nextStrip_ + 1);
  if (!following.isEmpty()) {
    next_ = database_.newSubbandTree(following, level_);
    next_->setPlaneStore(&planes_);
    overlap_ = MG2Subband::intersect(*current_, *next_, nullptr);
  }
  current_->synthesizeTree(interrupt_, scratch_);
  const QVStatusCode status = writeOutput(buffer, uint32_t(strip.width()), uint32_t(strip.height()), *current_);
  if (status != QV_STATUS_SUCCESS) throw QVUtilException(status);
}

void MG2Decoder::decodeCodeBlocks(MG2Subband &tree) {
  // Code blocks that would not be handed out are decoded as on the serial path, without a job; so is a
  // tree whose code blocks cannot be counted, which then fails where the serial decode fails.
  uint64_t work = 0;
  const bool counted = !pool_.isSerial() &&
                       qvGuarded(QV_STATUS_OUT_OF_MEMORY, QV_STATUS_MG2_UNEXPECTED_EXCEPTION, [&]() -> QVStatusCode {
                         work = tree.treeWork(database_, level_);
                         return QV_STATUS_SUCCESS;
                       }) == QV_STATUS_SUCCESS;
  if (!counted || work < pool_.getHandOffWork()) {
    tree.decodeTree(database_, level_, states_, interrupt_, scratch_);
    return;
  }
  if (!job_) job_.reset(new MG2CodeBlockJob(pool_.getThreadCount()));
  job_->clear();
  // What stops the collecting at a code block is the strip's answer only when every code block before
  // it decodes, as in the serial decode; so it waits until those have answered.
  const QVStatusCode collected =
      qvGuarded(QV_STATUS_OUT_OF_MEMORY, QV_STATUS_MG2_UNEXPECTED_EXCEPTION, [&]() -> QVStatusCode {
        tree.collectTree(database_, level_, states_, *job_);
        return QV_STATUS_SUCCESS;
      });
  pool_.submit(*job_, job_->getUnits(), work, true);
  pool_.wait(*job_);
  job_->finish(states_, interrupt_);
  if (collected != QV_STATUS_SUCCESS) throw QVUtilException(collected);
}

// The planes of the scene's last trees are kept for the scene below it, as the host's rows read an
// image strip by strip and a wide strip column window by column window; without them every scene takes
// fresh memory from the system again. No scene continues one that ends on the level's last row, so a
// read that gets there leaves no planes behind in an idle file.
QVStatusCode MG2Decoder::endDecode() {
  return qvGuarded(QV_STATUS_OUT_OF_MEMORY, QV_STATUS_MG2_UNEXPECTED_EXCEPTION, [&]() -> QVStatusCode {
    freeTrees();
    if (numStrips_ == 0 || int64_t(clipped_.bottom) + 1 >= MG2DBInfo::storedSize(database_.getHeight(), level_))
      planes_.release();
    else
      planes_.releaseUnused();
    if (!open_) return QV_STATUS_SUCCESS;
    open_ = false;
    return database_.unlock();
  });
}

QVStatusCode MG2Decoder::writeOutput(QVIRasterBuffer &buffer, uint32_t width, uint32_t height,
                                     const MG2Subband &planes) {
  // A strip that cannot be written is a failed strip: its buffer would otherwise reach the caller as
  // decoded pixels.
  const uint32_t bands = database_.getNumBands();
  if ((bands != 1 && bands != 3 && bands != 4) || buffer.getNumBands() < bands || planes.getNumBands() < bands ||
      !planes.hasPlanes()) {
    return QV_STATUS_MG2_UNSUPPORTED_OUTPUT;
  }
  // Never beyond the buffer's window, whatever strip it was handed for.
  width = std::min({width, buffer.getNumCols(), planes.getWidth()});
  height = std::min({height, buffer.getNumRows(), planes.getHeight()});
  const QVISampleType type = buffer.getPixelProps().getDataType();
  float max;
  switch (type) {
    case QVI_SAMPLE_UINT8:
      max = 255.0f;
      break;
    case QVI_SAMPLE_UINT16:
      max = 65535.0f;
      break;
    case QVI_SAMPLE_FLOAT32:
      if (bands == 4) return QV_STATUS_MG2_UNSUPPORTED_OUTPUT;
      max = FLT_MAX;
      break;
    default:
      return QV_STATUS_MG2_UNSUPPORTED_OUTPUT;
  }
  const uint32_t units = convert_.aim(buffer, bands, width, height, planes, type, max);
  if (pool_.isSerial()) {
    convert_.convertRows(0, height);
  } else {
    pool_.submit(convert_, units, convert_.getWork(), true);
    pool_.wait(convert_);
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
