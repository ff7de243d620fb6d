// The reversible integer colour transform of MG3 images: the decoder undoes, in the wavelet domain,
// the transform that decorrelated the first three bands of an RGB or CMYK image when it was written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QVStatus.h"

namespace Quovane {

class MG3ColorTransform {
 public:
  enum Code : int32_t {
    kIdentity = 1,
    kInverseRGB = 4,
    kInverseCMYK = 7,
    kForwardRGB = 10,
    kForwardCMYK = 13,
    kUndefined = 254,
  };

  // The code the decoder applies for the code an image was stored with: the inverse of each.
  static int32_t appliedCode(int32_t storedCode);

  // The transform for an image from its stored transform code and band count.
  // QV_STATUS_MG3_UNSUPPORTED_FORMAT when an image of three or more bands names a code without a
  // transform (its colours could only come out wrong); QV_STATUS_MG3_OUT_OF_MEMORY when out of memory.
  static QVStatusCode create(int32_t storedCode, uint16_t bands, MG3ColorTransform *&out);

  int32_t getCode() const { return code_; }
  // Only images with three or more bands and a defined non-identity code are transformed.
  bool isActive() const { return active_; }

  // Transforms `count` coefficients of bands 0 to 2, `stride` apart, in place (nothing when inactive).
  void apply(int32_t *const *bands, size_t stride, size_t count) const;

 private:
  MG3ColorTransform(int32_t code, bool active) : code_(code), active_(active) {}

  int32_t code_;
  bool active_;
};

// Runs the routine of `code` over `count` coefficient triples of the first three band buffers;
// codes without a routine do nothing.
void applyColorTransform(int32_t code, int32_t *const *bands, size_t stride, size_t count);

}  // namespace Quovane
