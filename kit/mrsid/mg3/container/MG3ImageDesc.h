// One entry of an MG3 container's image list: the image id (the C identifier of its packets) and its
// kind, 2 for an MG3 image (a Header packet) or 3 for an embedded generation-2 image (an MG2Image packet).
#pragma once

#include <cstdint>

namespace Quovane {

struct MG3ImageDesc {
  static const int32_t kMG3Image = 2;
  static const int32_t kMG2Image = 3;

  int32_t imageId = 0;
  int32_t kind = 0;

  MG3ImageDesc() = default;
  MG3ImageDesc(int32_t id, int32_t k) : imageId(id), kind(k) {}
  bool operator==(const MG3ImageDesc &o) const { return imageId == o.imageId && kind == o.kind; }
  bool operator!=(const MG3ImageDesc &o) const { return !(*this == o); }
};

}  // namespace Quovane
