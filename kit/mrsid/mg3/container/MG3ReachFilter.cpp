#include "mg3/container/MG3ReachFilter.h"

#include <new>

namespace Quovane {

namespace {

// Two matches answer a single-match query as any more do.
const uint8_t kEnough = 2;

bool anyOr(int32_t value, int32_t wanted) { return value == wanted || value == MG3PacketType::kAny; }

}  // namespace

size_t MG3ReachFilter::KeyHash::operator()(const Key &k) const {
  uint64_t h = uint64_t(uint32_t(k.type));
  for (const int32_t field : {k.a, k.b, k.c}) h = (h ^ uint32_t(field)) * 0x100000001B3ull;
  return size_t(h ^ (h >> 29));
}

DB::Listing MG3ReachFilter::listing(const MG3PacketType &type, int64_t, DB::Listing proposed) {
  const int32_t kind = type.getType(), a = type.getA(), b = type.getB(), c = type.getC();
  const MG3IdSet &mg3 = plan_.mg3Images(), &mg2 = plan_.mg2Images();
  bool keep = false;
  if ((kind == MG3PacketType::kHeader || kind == MG3PacketType::kMG2Image) && (mg3.contains(c) || mg2.contains(c)) &&
      !listed_.contains(c)) {
    if (!listed_.insert(c)) outOfMemory_ = true;
    keep = true;
  }
  switch (kind) {
    case MG3PacketType::kHeader:
      keep = keepsAsked(mg3, Key{kind, 0, 0, c}, 1u << kHeaders) || keep;
      break;
    case MG3PacketType::kPlaneset:
      keep = keepsAsked(mg3, Key{kind, 0, 0, c}, 1u << kPlanesets) || keep;
      break;
    case MG3PacketType::kMG2Image:
      if (anyOr(a, 0) && anyOr(b, 0)) keep = keepsAsked(mg2, Key{kind, 0, 0, c}, 1u << kMG2Images) || keep;
      break;
    case MG3PacketType::kMetadata:
      if (anyOr(b, 0) && (anyOr(a, 1) || anyOr(a, 3))) {
        const unsigned groups = (anyOr(a, 1) ? 1u << kClassical : 0) | (anyOr(a, 3) ? 1u << kProperties : 0);
        keep = keepsAsked(mg3, Key{kind, a, b, c}, groups);
      }
      break;
    default:
      break;
  }
  return keep && !outOfMemory_ ? proposed : DB::Listing::kCount;
}

bool MG3ReachFilter::keepsAsked(const MG3IdSet &images, const Key &key, unsigned groups) {
  const int32_t c = key.c;
  // Asked by the image of its C (by every image for a C of -1), and by the image -1.
  const bool byImage = c == MG3PacketType::kAny ? !images.empty() : images.contains(c);
  const bool byAnyImage = images.contains(MG3PacketType::kAny);
  auto at = kept_.end();
  bool keep = false;
  if (byImage) {
    at = kept_.find(key);
    keep = at == kept_.end() || at->second < kEnough;
  }
  for (unsigned g = 0; g < kGroups; ++g)
    if (byAnyImage && (groups >> g & 1) && groupKept_[g] < kEnough) keep = true;
  if (!keep) return false;
  // The packet counts in every query that finds it.
  if (byImage) {
    try {
      if (at == kept_.end()) at = kept_.emplace(key, 0).first;
      ++at->second;
    } catch (const std::bad_alloc &) {
      outOfMemory_ = true;
    }
  }
  for (unsigned g = 0; g < kGroups; ++g)
    if ((groups >> g & 1) && groupKept_[g] < kEnough) ++groupKept_[g];
  return true;
}

}  // namespace Quovane
