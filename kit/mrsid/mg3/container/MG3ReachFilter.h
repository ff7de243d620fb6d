// What a second scan of an MG3 file keeps once a first has planned its images (MG3ImagePlan): the first
// packet of every planned image, which decides the image's kind and place in the list, and of the
// packets that the reads of those images ask for, enough to answer every such query as the whole file
// does. A single-match query answers none for two matches as for two hundred, so two packets of a key
// are kept and the others counted only.
//
// The reads ask, of a generation-3 image i: its Header and its Planeset (type 1 or 4, C = i, any A and
// B), its classical metadata block and its properties record (type 2, A = 1 or 3, B = 0, C = i), and
// whether an item of exactly that key is listed; of a generation-2 image i, its MG2Image packet (type 7,
// A = B = 0, C = i). A stored -1 in A, B or C matches every value asked, and the image -1 asks for
// every C.
#pragma once

#include <cstdint>

#include "mg3/container/MG3ImagePlan.h"
#include "mg3/container/MG3PacketFilter.h"
#include "mg3/database/DBKeyTable.h"

namespace Quovane {

class MG3ReachFilter : public MG3PacketFilter {
 public:
  // The plan is borrowed.
  explicit MG3ReachFilter(const MG3ImagePlan &plan) : plan_(plan) {}

  DB::Listing listing(const MG3PacketType &type, int64_t payloadLength, DB::Listing proposed) override;
  bool outOfMemory() const { return outOfMemory_; }

 private:
  // The queries of the image -1, which find every packet of their type: a Header, a Planeset, an
  // MG2Image, a classical metadata block and a properties record.
  enum Group { kHeaders, kPlanesets, kMG2Images, kClassical, kProperties, kGroups };

  // The identifiers a query can tell apart, as a key: the type and, for Metadata packets, A (1, 3 or
  // -1) and B (0 or -1), then C.
  static uint64_t keyOf(int32_t type, int32_t a, int32_t b, int32_t c);
  bool keepsAsked(const DBKeySet<uint32_t> &images, uint64_t key, int32_t c, unsigned groups);

  const MG3ImagePlan &plan_;
  DBKeySet<uint32_t> listed_;           // the planned images whose first packet has been kept
  DBKeyTable<uint64_t, uint8_t> kept_;  // how many packets of each key have been kept
  uint8_t groupKept_[kGroups] = {};
  bool outOfMemory_ = false;
};

}  // namespace Quovane
