// A stack of equally sized sample planes, one per band, each laid out in rows of the row stride.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
  T *getPlane(uint32_t band) { return allocated_ ? planes_[band].get() : nullptr; }
  const T *getPlane(uint32_t band) const { return allocated_ ? planes_[band].get() : nullptr; }

  // One plane of width x height per band, zero-filled unless the caller writes every sample.
  void allocate(uint32_t width, uint32_t height, bool zeroed = true) {
    width_ = width;
    height_ = height;
    const size_t size = size_t(width) * height;
    for (std::unique_ptr<T[]> &plane : planes_) {
      plane.reset(zeroed ? new T[size]() : new T[size]);
    }
    allocated_ = true;
  }

 private:
  std::vector<std::unique_ptr<T[]>> planes_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  bool allocated_ = false;
};

}  // namespace Quovane
