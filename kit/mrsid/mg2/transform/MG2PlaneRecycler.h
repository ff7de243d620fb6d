// The store of a decoder's subband planes: the planes of one strip's trees come back when the trees go
// and serve the next strip's, so that a scene touches fresh memory only for its first strips. What it
// holds is at most what one strip's trees held at once; release gives it all back.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "mg2/transform/Array2DStore.h"

namespace Quovane {

class MG2PlaneRecycler : public Array2DStore<float> {
 public:
  MG2PlaneRecycler() = default;
  // Every plane must have come back.
  ~MG2PlaneRecycler() override = default;
  MG2PlaneRecycler(const MG2PlaneRecycler &) = delete;
  MG2PlaneRecycler &operator=(const MG2PlaneRecycler &) = delete;

  // The smallest kept plane that holds count values without wasting more than it holds, else a new one.
  float *take(size_t count) override;
  void give(float *plane, size_t count) override;
  // Frees what is kept.
  void release();

 private:
  struct Kept {
    std::unique_ptr<float[]> plane;
    size_t capacity;
  };
  std::vector<Kept> kept_;
  // Capacities of the planes given out, by address.
  std::vector<std::pair<float *, size_t>> out_;
};

}  // namespace Quovane
