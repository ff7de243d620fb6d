// The images that opening an MG3 file can reach, planned from a first scan of its packet headers.
//
// An open lists the images in the order their ids first appear (the first packet of an id, a Header or
// an MG2Image packet, decides its kind), estimates the generation-3 images in that order, then opens
// every image in that order; each of the two walks stops at its first failure. So once an image is sure
// to fail, no image listed after it can change the answer of the open, nor any packet of such an image:
// - a generation-3 image whose first packet is a Header packet too short to read stops both walks;
// - a generation-2 image stops the second walk, which is the only one that opens such images, when its
//   query (type 7, A = B = 0) finds the packet that defined it and that packet is too short for any
//   file, or finds no packet at all: the packet that defined it has another A or B, and no packet that
//   the query finds follows it (this is known only at the end of the scan).
// The plan lists the images up to those, keeping generation-3 images after a generation-2 one that is
// sure to fail, as the estimate walk still reaches them.
#pragma once

#include <cstddef>
#include <vector>

#include "mg3/container/MG3PacketFilter.h"
#include "mg3/database/DBKeyTable.h"

namespace Quovane {

class MG3ImagePlan : public MG3PacketFilter {
 public:
  // Without `everyId` the ids of generation-2 images that cannot be reached are not remembered, so that
  // a file of many costs no memory for them. A Header packet met after those may have one of their ids,
  // and then lists nothing: its id is doubtful. A plan given the doubtful ids of one before it remembers
  // the forgotten ids that are among them, which settles each doubtful Header; only a plan that meets
  // more than kDoubtsKept of them needs every id.
  explicit MG3ImagePlan(bool everyId, const DBKeySet<uint32_t> *doubtful = nullptr)
      : everyId_(everyId), doubtful_(doubtful) {}

  // Notes the packet; keeps nothing of it.
  DB::Listing listing(const MG3PacketType &type, int64_t payloadLength, DB::Listing proposed) override;
  // After the scan: settles the plan. False when it must be planned again, given its doubtful ids when
  // needsDoubtsSettled(), else with every id remembered; or when memory ran out.
  bool finish();
  bool outOfMemory() const { return outOfMemory_; }
  bool needsDoubtsSettled() const { return settleDoubts_; }
  const DBKeySet<uint32_t> &doubtfulIds() const { return doubts_; }

  // The images planned, by kind, each id as the key of its 32 bits (idKey).
  const DBKeySet<uint32_t> &mg3Images() const { return mg3_; }
  const DBKeySet<uint32_t> &mg2Images() const { return mg2Set_; }
  static uint32_t idKey(int32_t id) { return uint32_t(id); }

 private:
  void noteImage(const MG3PacketType &type, int64_t payloadLength);
  // Whether generation-2 ids are no longer remembered from here on.
  bool forgetting() const { return !everyId_ && (mg2Closed_ || overflow_); }
  void remember(DBKeySet<uint32_t> &set, int32_t id);

  // A Header whose id is doubtful: kept for the plan that settles it.
  void noteDoubt(int32_t id);

  // How many generation-2 images are followed after one whose query may find no packet, before the
  // plan stops following them.
  static constexpr size_t kFollowedAfterWatch = 4096;
  // How many doubtful ids a plan keeps for the next to settle.
  static constexpr size_t kDoubtsKept = 4096;

  bool everyId_;
  const DBKeySet<uint32_t> *doubtful_;  // borrowed: the ids this plan settles
  bool closed_ = false;                 // a generation-3 image sure to fail is listed: nothing after it matters
  bool mg2Closed_ = false;              // a generation-2 image sure to fail is listed: no later one matters
  DBKeySet<uint32_t> doubts_;
  bool tooManyDoubts_ = false;
  bool settleDoubts_ = false;
  bool overflow_ = false;
  bool outOfMemory_ = false;
  // A packet that the query of every generation-2 image finds (C = -1) has been met.
  bool mg2Wildcard_ = false;
  DBKeySet<uint32_t> ids_;  // every id listed so far (but those forgotten)
  DBKeySet<uint32_t> mg3_;
  std::vector<int32_t> mg2_;  // in list order
  DBKeySet<uint32_t> mg2Set_;
  // The first generation-2 image whose query found no packet when it was listed, and whether one that
  // the query finds has been met since.
  static constexpr size_t kNone = size_t(-1);
  size_t watch_ = kNone;
  bool watchFound_ = false;
};

}  // namespace Quovane
