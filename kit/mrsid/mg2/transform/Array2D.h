// A stack of equally sized sample planes, one per band, each laid out in rows of the row stride. A
// plane is owned (freed with the array, back to the store it came from) or borrowed from another
// array, as in a view of one band.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "QVUtilException.h"
#include "mg2/transform/Array2DStore.h"

namespace Quovane {

template <typename T>
class Array2D {
 public:
  explicit Array2D(uint32_t bands) : planes_(bands) {}
  // A single-plane view of band `band` of source: the plane is borrowed and stays valid as long as
  // source keeps it. QVUtilException with QV_STATUS_MG2_SUBBAND_INDEX for a band source does not have.
  Array2D(Array2D &source, uint32_t band)
      : planes_(1), width_(source.width_), height_(source.height_), stride_(source.stride_) {
    if (band >= source.getNumBands()) throw QVUtilException(QV_STATUS_MG2_SUBBAND_INDEX);
    planes_[0].data = source.planes_[band].data;
  }
  virtual ~Array2D() { freePlanes(); }
  Array2D(const Array2D &) = delete;
  Array2D &operator=(const Array2D &) = delete;

  uint32_t getNumBands() const { return static_cast<uint32_t>(planes_.size()); }
  uint32_t getWidth() const { return width_; }
  uint32_t getHeight() const { return height_; }
  size_t getStride() const { return stride_; }
  // True when every band has its plane.
  bool hasPlanes() const {
    return !planes_.empty() && std::all_of(planes_.begin(), planes_.end(), [](const Plane &p) { return p.data; });
  }
  // Where the planes that allocate makes come from from now on (null: new); the store outlives them.
  void setStore(Array2DStore<T> *store) { store_ = store; }
  Array2DStore<T> *getStore() const { return store_; }

  // Null while the band has no plane.
  T *getPlane(uint32_t band) { return planes_[band].data; }
  const T *getPlane(uint32_t band) const { return planes_[band].data; }

  // One owned plane of width x height (stride width) per band, zero-filled unless the caller writes
  // every sample.
  void allocate(uint32_t width, uint32_t height, bool zeroed = true) {
    freePlanes();
    width_ = width;
    height_ = height;
    stride_ = width;
    const size_t size = size_t(width) * height;
    for (Plane &plane : planes_) {
      plane.data = store_ ? store_->take(size) : new T[size];
      plane.owned = true;
      plane.store = store_;
      plane.count = size;
      if (zeroed) std::fill(plane.data, plane.data + size, T());
    }
  }

  // Every sample of every plane to 0.
  void clear() {
    for (Plane &plane : planes_) {
      if (!plane.data) continue;
      for (uint32_t r = 0; r < height_; ++r)
        std::fill(plane.data + r * stride_, plane.data + r * stride_ + width_, T());
    }
  }

  // Copies every plane into the plane of the same band of target, this array's (0, 0) at target's
  // (column, row), then frees this array's planes. QVUtilException: QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BANDS
  // for another band count, QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BOUNDS when the planes do not fit there
  // (or target has none).
  void copyInto(Array2D &target, uint32_t column, uint32_t row) {
    if (target.getNumBands() != getNumBands()) throw QVUtilException(QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BANDS);
    if (!target.hasPlanes() || uint64_t(column) + width_ > target.width_ || uint64_t(row) + height_ > target.height_) {
      throw QVUtilException(QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BOUNDS);
    }
    for (uint32_t band = 0; band < getNumBands(); ++band) {
      const T *from = planes_[band].data;
      if (!from) continue;
      T *to = target.planes_[band].data + row * target.stride_ + column;
      for (uint32_t r = 0; r < height_; ++r)
        std::memcpy(to + r * target.stride_, from + r * stride_, width_ * sizeof(T));
    }
    freePlanes();
  }

  // Frees the owned planes and forgets the borrowed ones.
  void freePlanes() {
    for (Plane &plane : planes_) release(plane);
  }

 protected:
  // Makes source's only plane this array's plane of `band`, ownership included (source keeps none),
  // and takes source's geometry.
  void adoptPlane(uint32_t band, Array2D &source) {
    Plane &plane = planes_[band];
    release(plane);
    plane = source.planes_[0];
    source.planes_[0] = Plane();
    width_ = source.width_;
    height_ = source.height_;
    stride_ = source.stride_;
  }

 private:
  struct Plane {
    T *data = nullptr;
    bool owned = false;
    Array2DStore<T> *store = nullptr;
    size_t count = 0;
  };

  static void release(Plane &plane) {
    if (plane.owned) {
      if (plane.store)
        plane.store->give(plane.data, plane.count);
      else
        delete[] plane.data;
    }
    plane = Plane();
  }

  Array2DStore<T> *store_ = nullptr;
  std::vector<Plane> planes_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  size_t stride_ = 0;
};

}  // namespace Quovane
