#include "mg3/container/MG3ImagePlan.h"

#include <new>

#include "mg3/container/MG3HeaderPacket.h"
#include "mg3/container/MG3MG2Packet.h"

namespace Quovane {

namespace {

bool anyOr(int32_t value, int32_t wanted) { return value == wanted || value == MG3PacketType::kAny; }

// Whether the query of the generation-2 image of the packet's C (type 7, A = B = 0) finds the packet.
bool foundByMG2Query(const MG3PacketType &type) { return anyOr(type.getA(), 0) && anyOr(type.getB(), 0); }

}  // namespace

DB::Listing MG3ImagePlan::listing(const MG3PacketType &type, int64_t payloadLength, DB::Listing) {
  if (!outOfMemory_) noteImage(type, payloadLength);
  return DB::Listing::kCount;
}

void MG3ImagePlan::remember(DBKeySet<uint32_t> &set, int32_t id) {
  if (!set.insert(idKey(id))) outOfMemory_ = true;
}

void MG3ImagePlan::noteImage(const MG3PacketType &type, int64_t payloadLength) {
  const int32_t kind = type.getType(), id = type.getC();
  if (kind != MG3PacketType::kHeader && kind != MG3PacketType::kMG2Image) return;
  const bool mg2Found = kind == MG3PacketType::kMG2Image && foundByMG2Query(type);
  // Whether the watched image opens or fails is open until the end, whatever comes between.
  if (mg2Found && watch_ != kNone && (id == mg2_[watch_] || id == MG3PacketType::kAny)) watchFound_ = true;
  if (mg2Found && id == MG3PacketType::kAny) mg2Wildcard_ = true;
  if (closed_ || ids_.contains(idKey(id))) return;
  const bool settled = doubtful_ && doubtful_->contains(idKey(id));
  if (kind == MG3PacketType::kHeader) {
    // A forgotten generation-2 image may have this id, and then this packet lists nothing; a settled id
    // of no such image is a new one.
    if (forgetting() && !settled) {
      noteDoubt(id);
      return;
    }
    remember(ids_, id);
    remember(mg3_, id);
    if (MG3HeaderPacket::refusesLength(payloadLength)) closed_ = true;
    return;
  }
  if (forgetting()) {
    if (settled) remember(ids_, id);
    return;
  }
  remember(ids_, id);
  if (mg2Closed_) return;
  if (watch_ != kNone && !everyId_ && mg2_.size() - watch_ > kFollowedAfterWatch) {
    overflow_ = true;
    return;
  }
  try {
    mg2_.push_back(id);
  } catch (const std::bad_alloc &) {
    outOfMemory_ = true;
    return;
  }
  if (mg2Found) {
    if (MG3MG2Packet::holdsNoImage(payloadLength)) mg2Closed_ = true;
  } else if (!mg2Wildcard_ && watch_ == kNone) {
    watch_ = mg2_.size() - 1;
  }
}

void MG3ImagePlan::noteDoubt(int32_t id) {
  if (doubts_.size() < kDoubtsKept)
    remember(doubts_, id);
  else
    tooManyDoubts_ = true;
}

bool MG3ImagePlan::finish() {
  if (outOfMemory_) return false;
  // The watched image finds no packet: the open stops there.
  const bool watchUnfound = watch_ != kNone && !watchFound_;
  if (tooManyDoubts_ || (overflow_ && !watchUnfound)) return false;
  if (!doubts_.empty()) {
    settleDoubts_ = true;
    return false;
  }
  if (watchUnfound) mg2_.resize(watch_ + 1);
  for (const int32_t id : mg2_) remember(mg2Set_, id);
  return !outOfMemory_;
}

}  // namespace Quovane
