// A stack of equally sized sample planes, one per band, each laid out in rows of the row stride.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quovane {

template <typename T>
class Array2D {
 public:
  explicit Array2D(uint32_t bands) : planes_(bands) {}
  virtual ~Array2D() = default;
  Array2D(const Array2D &) = delete;
  Array2D &operator=(const Array2D &) = delete;

  uint32_t getNumBands() const { return static_cast<uint32_t>(planes_.size()); }
  uint32_t getWidth() const { return width_; }
  uint32_t getHeight() const { return height_; }
  size_t getStride() const { return width_; }
  bool hasPlanes() const { return allocated_; }
  // Null before allocate.
  T *getPlane(uint32_t band) { return allocated_ ? planes_[band].data() : nullptr; }
  const T *getPlane(uint32_t band) const { return allocated_ ? planes_[band].data() : nullptr; }

  // One zero-filled plane of width x height per band.
  void allocate(uint32_t width, uint32_t height) {
    width_ = width;
    height_ = height;
    for (std::vector<T> &plane : planes_) plane.assign(size_t(width) * height, T());
    allocated_ = true;
  }
  void release() {
    for (std::vector<T> &plane : planes_) std::vector<T>().swap(plane);
    allocated_ = false;
  }

 private:
  std::vector<std::vector<T>> planes_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  bool allocated_ = false;
};

}  // namespace Quovane
