#include "mg2/transform/MG2PlaneRecycler.h"

namespace Quovane {

namespace {

// Planes are made in steps of this many values, so that strips whose trees differ a little in size
// still find each other's planes.
const size_t kStep = 4096;

}  // namespace

float *MG2PlaneRecycler::take(size_t count) {
  size_t best = kept_.size();
  for (size_t i = 0; i < kept_.size(); ++i) {
    const size_t capacity = kept_[i].capacity;
    if (capacity >= count && capacity <= 2 * count + kStep && (best == kept_.size() || capacity < kept_[best].capacity))
      best = i;
  }
  Kept plane;
  if (best < kept_.size()) {
    plane = std::move(kept_[best]);
    kept_[best] = std::move(kept_.back());
    kept_.pop_back();
  } else {
    plane.capacity = (count + kStep - 1) / kStep * kStep;
    plane.plane.reset(new float[plane.capacity]);
  }
  out_.emplace_back(plane.plane.get(), plane.capacity);
  // Room for every plane out to come back, so that give never allocates.
  kept_.reserve(kept_.size() + out_.size());
  return plane.plane.release();
}

void MG2PlaneRecycler::give(float *plane, size_t) {
  for (size_t i = 0; i < out_.size(); ++i) {
    if (out_[i].first != plane) continue;
    kept_.push_back(Kept{std::unique_ptr<float[]>(plane), out_[i].second, true});
    out_[i] = out_.back();
    out_.pop_back();
    return;
  }
}

void MG2PlaneRecycler::release() { kept_.clear(); }

void MG2PlaneRecycler::releaseUnused() {
  size_t kept = 0;
  for (Kept &plane : kept_) {
    if (!plane.used) continue;
    plane.used = false;
    kept_[kept++] = std::move(plane);
  }
  kept_.resize(kept);
}

}  // namespace Quovane
