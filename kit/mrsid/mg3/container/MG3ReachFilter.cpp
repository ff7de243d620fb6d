/*
 * Decides, packet by packet, whether a scan keeps the proposed listing or only counts the packet.
 * listing() matches the packet against the planned image sets, keyOf() packs what a query can
 * distinguish into one key, and keepsAsked() applies a quota of two per key and per group. The
 * counts last as long as the filter, so each answer depends on the packets passed before it.
 */
#include "mg3/container/MG3ReachFilter.h"

#include <new>

namespace Quovane {

namespace {

// Two matches answer a single-match query as any more do.
const uint8_t kEnough = 2;

bool anyOr(int32_t value, int32_t wanted) { return value == wanted || value == MG3PacketType::kAny; }

}  // namespace

uint64_t MG3ReachFilter::keyOf(int32_t type, int32_t a, int32_t b, int32_t c) {
  uint64_t query;
  switch (type) {
    case MG3PacketType::kHeader:
      query = 0;
      break;
    case MG3PacketType::kPlaneset:
      query = 1;
      break;
    case MG3PacketType::kMG2Image:
      query = 2;
      break;
    default:
      // Metadata takes queries 3 to 8. A = 3 with B = -1 gives 3 + 2 + 1 = 6.
      query = 3 + (a == 1 ? 0 : a == 3 ? 2 : 4) + (b == 0 ? 0 : 1);
      break;
  }
  // The cast confines a C of -1 to the low 32 bits; sign extension would overwrite the query
  // number.
  return query << 32 | uint32_t(c);
}

DB::Listing MG3ReachFilter::listing(const MG3PacketType &type, int64_t, DB::Listing proposed) {
  const int32_t kind = type.getType(), a = type.getA(), b = type.getB(), c = type.getC();
  const DBKeySet<uint32_t> &mg3 = plan_.mg3Images(), &mg2 = plan_.mg2Images();
  const uint32_t id = MG3ImagePlan::idKey(c);
  bool keep = false;
  // The first packet of a planned image is kept even when its quotas are already used up.
  if ((kind == MG3PacketType::kHeader || kind == MG3PacketType::kMG2Image) && (mg3.contains(id) || mg2.contains(id)) &&
      !listed_.contains(id)) {
    if (!listed_.insert(id)) outOfMemory_ = true;
    keep = true;
  }
  switch (kind) {
    case MG3PacketType::kHeader:
      // keepsAsked() stands before the || so that it runs, and counts the packet, even when keep
      // is already true.
      keep = keepsAsked(mg3, keyOf(kind, 0, 0, c), c, 1u << kHeaders) || keep;
      break;
    case MG3PacketType::kPlaneset:
      keep = keepsAsked(mg3, keyOf(kind, 0, 0, c), c, 1u << kPlanesets) || keep;
      break;
    case MG3PacketType::kMG2Image:
      if (anyOr(a, 0) && anyOr(b, 0)) keep = keepsAsked(mg2, keyOf(kind, 0, 0, c), c, 1u << kMG2Images) || keep;
      break;
    case MG3PacketType::kMetadata:
      if (anyOr(b, 0) && (anyOr(a, 1) || anyOr(a, 3))) {
        // A stored A of -1 answers both metadata queries, so it draws on both groups.
        const unsigned groups = (anyOr(a, 1) ? 1u << kClassical : 0) | (anyOr(a, 3) ? 1u << kProperties : 0);
        keep = keepsAsked(mg3, keyOf(kind, a, b, c), c, groups);
      }
      break;
    default:
      break;
  }
  return keep && !outOfMemory_ ? proposed : DB::Listing::kCount;
}

bool MG3ReachFilter::keepsAsked(const DBKeySet<uint32_t> &images, uint64_t key, int32_t c, unsigned groups) {
  // Asked by the image of its C (by every image for a C of -1), and by the image -1.
  const bool byImage = c == MG3PacketType::kAny ? !images.empty() : images.contains(MG3ImagePlan::idKey(c));
  const bool byAnyImage = images.contains(MG3ImagePlan::idKey(MG3PacketType::kAny));
  // The packet counts in every query that finds it while that query has found fewer than enough.
  bool keep = false;
  if (byImage) {
    uint8_t *count = kept_.insert(key, 0);
    if (!count) {
      outOfMemory_ = true;
    } else if (*count < kEnough) {
      ++*count;
      keep = true;
    }
  }
  for (unsigned g = 0; g < kGroups; ++g)
    if (byAnyImage && (groups >> g & 1) && groupKept_[g] < kEnough) keep = true;
  if (!keep) return false;
  // A packet kept for its own image also uses up group quota, because the queries of the image -1
  // find it too.
  for (unsigned g = 0; g < kGroups; ++g)
    if ((groups >> g & 1) && groupKept_[g] < kEnough) ++groupKept_[g];
  return true;
}

}  // namespace Quovane
