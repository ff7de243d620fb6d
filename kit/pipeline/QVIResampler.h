// Walks the rows and bands of a destination window, picks the source rows that its kernel needs and hands
// them to a row resampler: nearest neighbour (method 1), bilinear (2) or bicubic (3).
#pragma once

#include "QVIRowResampler.h"
#include "QVIScene.h"

namespace Quovane {

class QVIImageStage;
class QVIRasterBuffer;

// An inclusive rectangle of whole samples, relative to a buffer's window.
struct QVIIntRect {
  int32_t x0, y0, x1, y1;
};

class QVIResampler {
 public:
  virtual ~QVIResampler() { delete rowResampler_; }
  QVIResampler(const QVIResampler &) = delete;
  QVIResampler &operator=(const QVIResampler &) = delete;

  // Null for a method other than 1 to 3, a data type without a row resampler, or a failed allocation.
  static QVIResampler *create(QVISampleType dataType, int32_t method);

  int32_t getRowsBefore() const { return rowsBefore_; }
  int32_t getRowsAfter() const { return rowsAfter_; }

  // Destination row j is taken at y = yStart + (j - y0) x yStep, accumulated; the result is the band
  // count, not a status.
  virtual int32_t resampleOneBuffer(QVIRasterBuffer &destination, const QVIIntRect &destinationRect,
                                    const QVIRasterBuffer &source, const QVIIntRect &sourceRect, float xStart,
                                    float yStart, float xStep, float yStep) = 0;
  // The same over the rows of a followed by those of b; both are addressed with a's row length.
  virtual int32_t resampleTwoBuffers(QVIRasterBuffer &destination, const QVIIntRect &destinationRect,
                                     const QVIRasterBuffer &a, const QVIRasterBuffer &b, const QVIIntRect &sourceRect,
                                     float xStart, float yStart, float xStep, float yStep) = 0;

  // The source scene the kernel needs to resample a scene, clipped to the stage's size at the scene's
  // magnification, or not clipped at all.
  QVIScene sourceSceneFor(QVIImageStage &source, const QVIScene &scene) const;
  QVIScene unclippedSourceSceneFor(const QVIScene &scene) const;

 protected:
  QVIResampler(int32_t rowsBefore, int32_t rowsAfter, QVIRowResampler *rowResampler)
      : rowsBefore_(rowsBefore), rowsAfter_(rowsAfter), rowResampler_(rowResampler) {}

  const int32_t rowsBefore_;
  const int32_t rowsAfter_;
  QVIRowResampler *rowResampler_;

 private:
  QVIScene sourceScene(const QVIScene &scene, double width, double height) const;
};

// Resamples the whole source window onto the destination rectangle (steps from the float rectangle).
struct QVIFloatRect {
  float x0, y0, x1, y1;
};
int32_t resampleBuffer(QVIResampler &resampler, QVIRasterBuffer &destination, const QVIIntRect &destinationRect,
                       const QVIRasterBuffer &source, const QVIFloatRect &sourceRect);
// a relative to b's upper-left corner, as floats (right and bottom edges, not last pixels).
QVIFloatRect relativeFloatRect(const QVIScene &a, const QVIScene &b);
// b's whole-pixel rectangle relative to a's first whole column and row.
QVIIntRect relativeIntRect(const QVIScene &a, const QVIScene &b);

}  // namespace Quovane
