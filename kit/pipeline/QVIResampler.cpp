/*
 * Resamples a rectangle of a destination buffer by stepping a source position down its rows, once
 * per band, and passing each row to a row resampler with the source rows its kernel needs. The
 * factory fixes the kernel and its reach before and after a position as template arguments. The
 * same reach widens a scene into the source area to fetch, so area and kernel agree. Rows wanted
 * beyond the source limits are replaced by the nearest edge row, which lets kernels run at borders
 * without special cases.
 */
#include "QVIResampler.h"

#include "QVIImageStage.h"
#include "QVIRasterBuffer.h"
#include "QVITruncate.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace Quovane {

namespace {

inline int64_t clampRow(int64_t r, int64_t low, int64_t high) { return r < low ? low : (r > high ? high : r); }

// Addresses source rows of one band: of a single buffer, or of a followed by b.
struct RowSource {
  const QVIRasterBuffer *a;
  // Null for a single buffer. Otherwise its rows continue a's numbering: when a has 10 rows, row
  // 12 is row 2 of b.
  const QVIRasterBuffer *b;
  // Inclusive row limits; with two buffers they count over the joined rows.
  int32_t y0, y1;
  int32_t x0;

  const void *row(uint16_t band, int64_t r) const {
    const QVIRasterBuffer *buffer = a;
    int64_t index;
    if (!b) {
      index = clampRow(r, y0, y1);
    } else if (r < int64_t(a->getNumRows())) {
      index = r < y0 ? y0 : r;
    } else {
      buffer = b;
      // With 10 rows in a and y1 at 14, row 16 is held at 14 and becomes row 4 of b. y1 must
      // therefore reach into b whenever such a row is requested.
      index = (r < y1 ? r : y1) - int64_t(a->getNumRows());
    }
    // Both buffers are addressed with a's row length.
    const size_t size = a->getSampleSize(band);
    // Rows are spaced by the full plane width, not the window width. With 256 total columns,
    // 2-byte samples, index 3 and x0 4, the offset is (768 + 4) x 2 = 1544 bytes.
    return static_cast<const uint8_t *>(buffer->getWindowBandData(band)) +
           (size_t(index) * a->getTotalNumCols() + size_t(x0)) * size;
  }
};

// Method is a compile-time constant, so the switch in run always takes the same branch for a given
// instance. Before and After must cover the rows that branch reads.
template <int Method, int Before, int After>
class QVIResamplerImp : public QVIResampler {
 public:
  explicit QVIResamplerImp(QVIRowResampler *rowResampler) : QVIResampler(Before, After, rowResampler) {}

  int32_t resampleOneBuffer(QVIRasterBuffer &destination, const QVIIntRect &destinationRect,
                            const QVIRasterBuffer &source, const QVIIntRect &sourceRect, float xStart, float yStart,
                            float xStep, float yStep) override {
    return run(destination, destinationRect, RowSource{&source, nullptr, sourceRect.y0, sourceRect.y1, sourceRect.x0},
               sourceRect, xStart, yStart, xStep, yStep);
  }

  int32_t resampleTwoBuffers(QVIRasterBuffer &destination, const QVIIntRect &destinationRect, const QVIRasterBuffer &a,
                             const QVIRasterBuffer &b, const QVIIntRect &sourceRect, float xStart, float yStart,
                             float xStep, float yStep) override {
    return run(destination, destinationRect, RowSource{&a, &b, sourceRect.y0, sourceRect.y1, sourceRect.x0}, sourceRect,
               xStart, yStart, xStep, yStep);
  }

 private:
  int32_t run(QVIRasterBuffer &destination, const QVIIntRect &d, const RowSource &rows, const QVIIntRect &s,
              float xStart, float yStart, float xStep, float yStep) {
    const uint16_t bands = destination.getNumBands();
    // An empty rectangle writes nothing yet still returns the band count, so callers cannot tell
    // it from a completed run.
    if (d.x1 < d.x0 || d.y1 < d.y0 || s.x1 < s.x0) return bands;
    const uint32_t count = uint32_t(d.x1 - d.x0 + 1);
    const uint32_t n = uint32_t(s.x1 - s.x0 + 1);
    // Row pointers already start at column s.x0, so the position is made relative to it.
    const float x = xStart - float(s.x0);
    for (uint16_t band = 0; band < bands; ++band) {
      // Restarted for each band so that all bands sample the same positions, including the
      // rounding gathered by repeated addition.
      float y = yStart;
      for (int32_t j = d.y0; j <= d.y1; ++j, y += yStep) {
        const int32_t t = truncatePosition(y);
        // The part of y beyond row t, used to blend rows: y 7.25 with t 7 gives 0.25.
        const float weight = y - float(t);
        void *out = destination.getWindowSamplePtr(uint32_t(d.x0), uint32_t(j), band);
        switch (Method) {
          case 1:
            rowResampler_->resampleNearest(weight, count, out, x, xStep, n, rows.row(band, t));
            break;
          case 2:
            rowResampler_->resampleBilinear(weight, count, out, x, xStep, n, rows.row(band, t),
                                            rows.row(band, int64_t(t) + 1));
            break;
          default:
            // Widening t before the offsets avoids 32-bit overflow. In a single buffer limited to
            // rows 0 to 9, t 0 reads rows 0, 0, 1, 2 and t 9 reads rows 8, 9, 9, 9.
            rowResampler_->resampleBicubic(weight, count, out, x, xStep, n, rows.row(band, int64_t(t) - 1),
                                           rows.row(band, t), rows.row(band, int64_t(t) + 1),
                                           rows.row(band, int64_t(t) + 2));
        }
      }
    }
    return bands;
  }
};

template <int Method, int Before, int After>
QVIResampler *make(QVISampleType dataType) {
  QVIRowResampler *rowResampler = QVIRowResampler::create(dataType);
  if (!rowResampler) return nullptr;
  QVIResampler *resampler = new (std::nothrow) QVIResamplerImp<Method, Before, After>(rowResampler);
  // The new resampler would have taken ownership of the row resampler and deleted it, so a failed
  // allocation must free it here.
  if (!resampler) delete rowResampler;
  return resampler;
}

}  // namespace

QVIResampler *QVIResampler::create(QVISampleType dataType, int32_t method) {
  switch (method) {
    case 1:
      return make<1, 0, 0>(dataType);
    case 2:
      return make<2, 0, 1>(dataType);
    case 3:
      return make<3, -1, 2>(dataType);
    default:
      return nullptr;
  }
}

// The row reach is applied to columns too, as the kernel extends equally both ways. For bicubic,
// column 10.5 and width 20 give floor(9.5) = 9 to ceil(32.5) = 33, so 24 columns, or 23 if the
// image is 32 wide.
QVIScene QVIResampler::sourceScene(const QVIScene &scene, double width, double height) const {
  const double col = std::fmax(std::floor(scene.getCol() + rowsBefore_), 0.0);
  const double row = std::fmax(std::floor(scene.getRow() + rowsBefore_), 0.0);
  const double right = std::fmin(std::ceil(scene.getCol() + scene.getWidth() + rowsAfter_), width);
  const double bottom = std::fmin(std::ceil(scene.getRow() + scene.getHeight() + rowsAfter_), height);
  return QVIScene(col, row, right - col, bottom - row, scene.getMag());
}

QVIScene QVIResampler::sourceSceneFor(QVIImageStage &source, const QVIScene &scene) const {
  int32_t width, height;
  // If the stage cannot report its size there is nothing to clip against, so the full kernel area
  // is returned.
  if (source.getSizeAtMagnification(scene.getMag(), width, height) != QV_STATUS_SUCCESS)
    return unclippedSourceSceneFor(scene);
  return sourceScene(scene, width, height);
}

// The origin may be negative: a bicubic scene at column 0 starts at -1.
QVIScene QVIResampler::unclippedSourceSceneFor(const QVIScene &scene) const {
  const double col = std::floor(scene.getCol() + rowsBefore_);
  const double row = std::floor(scene.getRow() + rowsBefore_);
  return QVIScene(col, row, std::ceil(scene.getCol() + scene.getWidth() + rowsAfter_) - col,
                  std::ceil(scene.getRow() + scene.getHeight() + rowsAfter_) - row, scene.getMag());
}

int32_t resampleBuffer(QVIResampler &resampler, QVIRasterBuffer &destination, const QVIIntRect &destinationRect,
                       const QVIRasterBuffer &source, const QVIFloatRect &sourceRect) {
  // The integer rectangle is inclusive, hence the 1. A source span of 50 over destination columns
  // 0 to 99 gives a step of 0.5.
  const float xStep = (sourceRect.x1 - sourceRect.x0) / float(destinationRect.x1 - destinationRect.x0 + 1);
  const float yStep = (sourceRect.y1 - sourceRect.y0) / float(destinationRect.y1 - destinationRect.y0 + 1);
  // The limits are the whole source window, so kernels may read real samples outside sourceRect
  // before edge rows repeat.
  const QVIIntRect whole{0, 0, int32_t(source.getNumCols()) - 1, int32_t(source.getNumRows()) - 1};
  return resampler.resampleOneBuffer(destination, destinationRect, source, whole, sourceRect.x0, sourceRect.y0, xStep,
                                     yStep);
}

QVIFloatRect relativeFloatRect(const QVIScene &a, const QVIScene &b) {
  // Subtracting before narrowing to float keeps precision for scenes far from the origin. With a
  // at column 100.5, 50 wide, and b at 98, the edges are 2.5 and 52.5.
  return QVIFloatRect{float(a.getCol() - b.getCol()), float(a.getRow() - b.getRow()),
                      float(a.getCol() + a.getWidth() - b.getCol()), float(a.getRow() + a.getHeight() - b.getRow())};
}

// The direction is the reverse of relativeFloatRect: here a supplies the origin. With a starting
// at column 98 and b covering 100 to 149, the result spans 2 to 51.
QVIIntRect relativeIntRect(const QVIScene &a, const QVIScene &b) {
  const int32_t col = a.getUpperLeftColInt(), row = a.getUpperLeftRowInt();
  return QVIIntRect{b.getUpperLeftColInt() - col, b.getUpperLeftRowInt() - row, b.getLowerRightColInt() - col,
                    b.getLowerRightRowInt() - row};
}

}  // namespace Quovane
