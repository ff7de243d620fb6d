/*
 * Reads, writes, copies and compares the packet that describes one image: a flag word, the image
 * information and, when flagged, a crop region. Before each check, read sets the reason that a
 * failure there would mean, so it can return at once with the right answer in place. The
 * information may be owned or borrowed, and releaseInfo deletes it only when owned. On writing,
 * the plane-values bit comes from the information and the other bits from flags_.
 */
#include "mg3/container/MG3HeaderPacket.h"

#include <memory>

#include "mg3/container/MG3BigEndian.h"

namespace Quovane {

namespace {
// The flag word, and with it the image information.
const int64_t kFlagBytes = 8;
const int64_t kHeadBytes = 40;
// Four 32-bit corners and one level byte: 4 * 4 + 1.
const int64_t kCropBytes = 17;
}  // namespace

// Flags of 6 set bits 1 and 2; bit 2 is kFlagPlaneValues.
MG3HeaderPacket::MG3HeaderPacket(MG3PacketType *type)
    : MG3Packet(type), info_(nullptr), ownsInfo_(false), widening_(false), flags_(6) {}

MG3HeaderPacket::~MG3HeaderPacket() { releaseInfo(); }

// Negative lengths pass, since read skips its length checks for -1. A length of 45 passes too,
// though read refuses it when the crop flag raises the need to 40 + 17 = 57.
bool MG3HeaderPacket::refusesLength(int64_t payloadLength) { return payloadLength >= 0 && payloadLength < kHeadBytes; }

void MG3HeaderPacket::releaseInfo() {
  if (ownsInfo_) delete info_;
  info_ = nullptr;
  ownsInfo_ = false;
}

// The copy owns its information even where this packet only borrows it, so the two can be
// destroyed in either order.
DBObject *MG3HeaderPacket::clone() const {
  std::unique_ptr<MG3HeaderPacket> copy(create(getPacketType()));
  if (!copy) return nullptr;
  if (info_) {
    // The record's copy builds its level table and throws what refuses it, to the caller's guard.
    copy->info_ = new (std::nothrow) MG3ImageInfo(*info_);
    if (!copy->info_) return nullptr;
    copy->ownsInfo_ = true;
  }
  copy->flags_ = flags_;
  copy->widening_ = widening_;
  return copy.release();
}

QVStatusCode MG3HeaderPacket::read(QVIOStreamInf &stream, int64_t payloadLength) {
  MG3HeaderRefusal why;
  return read(stream, payloadLength, why);
}

QVStatusCode MG3HeaderPacket::read(QVIOStreamInf &stream, int64_t payloadLength, MG3HeaderRefusal &why) {
  why = MG3HeaderRefusal();
  why.reason = MG3HeaderRefusal::kShortPayload;
  // A payload too short for the flag word (an empty packet) would take it from the next packet's bytes.
  if (payloadLength != -1 && payloadLength < kFlagBytes) return QV_STATUS_MG3_READ_FAILED;
  uint64_t flags;
  if (!MG3BigEndian::readU64(stream, flags)) return QV_STATUS_MG3_READ_FAILED;
  why.flags = flags;
  why.reason = MG3HeaderRefusal::kRejectedFlags;
  if (flags & kRejectedFlags) return QV_STATUS_MG3_UNSUPPORTED_FORMAT;
  // The head has a fixed size; a shorter payload would read on into the next packet.
  const int64_t needed = kHeadBytes + ((flags & kFlagCrop) ? kCropBytes : 0);
  why.reason = MG3HeaderRefusal::kShortPayload;
  if (payloadLength != -1 && payloadLength < needed) return QV_STATUS_MG3_READ_FAILED;

  MG3ImageInfo *info;
  why.reason = MG3HeaderRefusal::kImageFields;
  QVStatusCode status = MG3ImageInfo::read(stream, getVersionMajor(), getVersionMinor(),
                                           static_cast<uint32_t>(getPacketType().getC()), info, why.values, why.fields);
  if (status != QV_STATUS_SUCCESS) return status;
  // The old information goes only once the new has been read, so a refusal before this point
  // leaves the packet as it was. A refusal after it leaves the new information in place with the
  // old flags_.
  releaseInfo();
  info_ = info;
  ownsInfo_ = true;

  if (flags & kFlagCrop) {
    uint32_t x0, y0, x1, y1;
    uint8_t level;
    using namespace MG3BigEndian;
    // With a length of -1 nothing was checked beforehand, so a stream that ends early shows only
    // in these reads.
    why.reason = MG3HeaderRefusal::kShortPayload;
    if (!readU32(stream, x0) || !readU32(stream, y0) || !readU32(stream, x1) || !readU32(stream, y1) ||
        !readU8(stream, level))
      return QV_STATUS_MG3_READ_FAILED;
    info_->setCropRegion(MG3Rect(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                                 static_cast<int32_t>(y1)));
    info_->setCropLevel(level);
    // The presented size and every later rectangle come from this region.
    why.reason = MG3HeaderRefusal::kCrop;
    status = info_->checkCrop();
    if (status != QV_STATUS_SUCCESS) return status;
  }
  info_->setHasPlaneValues((flags & kFlagPlaneValues) != 0);
  why.reason = MG3HeaderRefusal::kWidening;
  // Tested last, though the bit was known from the start, so that a fault in the fields or the
  // crop region is the one reported.
  if (flags & kFlagWidening) return QV_STATUS_MG3_UNSUPPORTED_FORMAT;
  why.reason = MG3HeaderRefusal::kNone;
  widening_ = false;
  flags_ = flags;
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3HeaderPacket::write(QVIOStreamInf &stream) {
  if (!info_) return QV_STATUS_MG3_INVALID_STATE;
  // flags_ itself is not updated, so getFlags can differ from the written word in this bit.
  const uint64_t flags = info_->hasPlaneValues() ? (flags_ | kFlagPlaneValues) : (flags_ & ~kFlagPlaneValues);
  using namespace MG3BigEndian;
  bool ok = writeU64(stream, flags) && info_->write(stream);
  if (ok && (flags & kFlagCrop)) {
    const MG3Rect &c = info_->getCropRegion();
    ok = writeU32(stream, static_cast<uint32_t>(c.x0)) && writeU32(stream, static_cast<uint32_t>(c.y0)) &&
         writeU32(stream, static_cast<uint32_t>(c.x1)) && writeU32(stream, static_cast<uint32_t>(c.y1)) &&
         writeU8(stream, info_->getCropLevel());
  }
  if (!ok) return QV_STATUS_MG3_WRITE_FAILED;
  return (flags & kFlagWidening) ? QV_STATUS_MG3_NOT_IMPLEMENTED : QV_STATUS_SUCCESS;
}

bool MG3HeaderPacket::equals(const MG3Packet &other) const {
  const MG3HeaderPacket *o = dynamic_cast<const MG3HeaderPacket *>(&other);
  if (!o || other.getTypeId() != MG3PacketType::kHeader || o->widening_ != widening_ || o->flags_ != flags_)
    return false;
  // When either side has no information, the packets are equal only if both have none.
  if (!info_ || !o->info_) return info_ == o->info_;
  return info_->equals(*o->info_);
}

void MG3HeaderPacket::setImageInfo(MG3ImageInfo *info, bool owns) {
  // Storing the same pointer again changes only its ownership; releasing first would delete the
  // object that is being stored.
  if (info == info_) {
    ownsInfo_ = owns;
  } else {
    releaseInfo();
    info_ = info;
    ownsInfo_ = owns;
  }
  if (info_ && info_->isCropSet()) flags_ |= kFlagCrop;
}

// Keeps the field and bit 17 in step: write tests the bit, and equals compares both.
void MG3HeaderPacket::setWidening(bool widening) {
  widening_ = widening;
  widening ? setFlag(17) : clearFlag(17);
}

}  // namespace Quovane
