// Names one metadata item of an MG3 file: the kind, id and image index of its Metadata packet
// (identifiers A, B and C).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quovane {

struct MG3MetadataDesc {
  int32_t kind = -1;
  int32_t id = -1;
  int32_t imageIndex = -1;

  MG3MetadataDesc() = default;
  MG3MetadataDesc(int32_t k, int32_t i, int32_t image) : kind(k), id(i), imageIndex(image) {}
  bool operator==(const MG3MetadataDesc &o) const { return kind == o.kind && id == o.id && imageIndex == o.imageIndex; }
  bool operator!=(const MG3MetadataDesc &o) const { return !(*this == o); }
};

struct MG3MetadataDescHash {
  size_t operator()(const MG3MetadataDesc &d) const {
    return size_t((uint64_t(uint32_t(d.kind)) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(uint32_t(d.id)) << 32) ^
                  uint32_t(d.imageIndex));
  }
};

}  // namespace Quovane
