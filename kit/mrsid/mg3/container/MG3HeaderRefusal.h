// Why the kit refuses an image's Header packet: the first of the packet read's checks that fails, in the
// order the read makes them, with the flag word and the image fields as far as they were read.
#pragma once

#include <cstdint>

#include "mg3/container/MG3ImageInfo.h"

namespace Quovane {

struct MG3HeaderRefusal {
  enum Reason {
    kNone,           // the packet reads, or there is none
    kShortPayload,   // the payload ends in the flag word or the crop region, or is shorter than they need
    kRejectedFlags,  // a flag bit that is not read (MG3HeaderPacket::kRejectedFlags)
    kImageFields,    // the image fields, cut short among them: `fields` says which check
    kCrop,           // a crop region outside the image
    kWidening,       // the output-widening flag
  };

  Reason reason = kNone;
  uint64_t flags = 0;
  MG3ImageInfo::Refusal fields = MG3ImageInfo::kAccepted;
  MG3ImageInfo::Fields values = {};
};

}  // namespace Quovane
