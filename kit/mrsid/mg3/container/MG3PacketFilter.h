// Narrows what a scan of an MG3 packet database keeps to the packets that the scan's reader can ask
// about: told each packet the database would keep, and how, it answers what is kept of it.
#pragma once

#include "mg3/container/MG3PacketType.h"
#include "mg3/database/DB.h"

namespace Quovane {

class MG3PacketFilter {
 public:
  virtual ~MG3PacketFilter() {}
  // `proposed` is a proxy or a run; the answer is that, or a count only. The type holds the header's
  // position.
  virtual DB::Listing listing(const MG3PacketType &type, int64_t payloadLength, DB::Listing proposed) = 0;
};

}  // namespace Quovane
