// The store of a decoder's subband planes: the planes of one strip's trees come back when the trees go
// and serve the next strip's, so that a scene touches fresh memory only for its first strips, and the
// planes a scene used can serve the next scene. What it holds is at most what one strip's trees held at
// once; release gives it all back, releaseUnused what no tree took since the last call.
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
  // Frees the kept planes that were not taken since the last call (or since they were made).
  void releaseUnused();

 private:
  struct Kept {
    std::unique_ptr<float[]> plane;
    size_t capacity;
    // Taken since the last releaseUnused.
    bool used;
  };
  std::vector<Kept> kept_;
  // Capacities of the planes given out, by address.
  std::vector<std::pair<float *, size_t>> out_;
};

}  // namespace Quovane
