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
  // Makes this the record of no defined transform (254), inactive.
  void reset();

 private:
  MG3ColorTransform(int32_t code, bool active) : code_(code), active_(active) {}

  int32_t code_;
  bool active_;
};

// Runs the routine of `code` over `count` coefficient triples of the first three band buffers;
// codes without a routine do nothing.
void applyColorTransform(int32_t code, int32_t *const *bands, size_t stride, size_t count);

// applyColorTransform over `rows` rows of `count` triples, the band pointers moved on by `rowStride`
// coefficients after each row. QV_STATUS_MG3_BAD_REQUEST when a code with a routine is given fewer than
// three bands; QV_STATUS_MG3_OUT_OF_MEMORY when the pointers cannot be copied.
QVStatusCode applyColorTransformRows(int32_t code, int32_t *const *bands, uint16_t bandCount, size_t stride,
                                     size_t count, size_t rows, size_t rowStride);

// The code that takes colour space `from` to `to`: 254 (none defined) when either is 0, 17 or 255, 1
// when they are equal, 10 from RGB (10) to its transformed form (8), 13 from CMYK (11) to its
// transformed form (9), and 0 for any other pair.
int32_t colorTransformCodeFor(int32_t from, int32_t to);
// Whether `code` takes colour space `from` to `to`. The identity does, unless it would take grey (1) to
// another space; 4, 7, 10 and 13 each relate their one pair of spaces; no other code converts.
bool colorTransformConverts(int32_t code, int32_t from, int32_t to);
// The scale constant of a transform code: 2.0 for 13, 0.25 for every other code.
double colorTransformConstant(int32_t code);

// k x t / 16384 rounded to the nearest integer, halves up, and the same of k1 x t1 + k2 x t2, for
// constants of magnitude at most 24279, in 32-bit arithmetic: directly while every |t| is at most
// 18876, else with each t split into its quotient and remainder by 16384. A result outside 32 bits
// wraps.
int32_t colorTransformRound(int32_t k, int32_t t);
int32_t colorTransformRound(int32_t k1, int32_t t1, int32_t k2, int32_t t2);

}  // namespace Quovane
