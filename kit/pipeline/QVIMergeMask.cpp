/*
 * Decides for two raster windows which source columns replace the destination's and records them
 * row by row as runs in a mask; no pixel is copied here. buildMergeMask checks the arguments,
 * derives a tolerance and turns method and data type, known only at run time, into template
 * arguments. The builders below it create one rule object and hand it to scanRows, which calls
 * startRow once for a row and then selected for each column from left to right. Row pointers
 * therefore live in the rule between those calls. Windows ties both buffers together by reference,
 * so they must outlive the scan.
 */
#include "QVIMergeMask.h"

#include "QVIMergeMethod.h"
#include "QVIPixel.h"
#include "QVIRasterBuffer.h"
#include "QVIRunMask.h"
#include "QVIRunRowBuilder.h"
#include "QVUtilException.h"

#include <cstring>

namespace Quovane {

namespace {

// Copies the sample out with memcpy because a row pointer carries no promise of alignment for T; a
// cast to a T pointer and a read through it could be undefined behaviour.
template <typename T>
inline T load(const uint8_t *row, uint32_t col) {
  T v;
  memcpy(&v, row + size_t(col) * sizeof(T), sizeof(T));
  return v;
}

// Common rows of two windows, with the per-band row addressing both rules need.
struct Windows {
  const QVIRasterBuffer &dst;
  const QVIRasterBuffer &src;
  const uint8_t *dstRow(uint16_t band, uint32_t row) const {
    return static_cast<const uint8_t *>(dst.getWindowBandData(band)) + row * dst.getRowBytes(band);
  }
  const uint8_t *srcRow(uint16_t band, uint32_t row) const {
    return static_cast<const uint8_t *>(src.getWindowBandData(band)) + row * src.getRowBytes(band);
  }
};

// Walks each common row, opening a run at the first selected column and closing it at the last one.
template <class Rule>
void scanRows(QVIRunMask &mask, uint32_t rows, uint32_t cols, Rule &rule) {
  // One builder serves the whole scan and is cleared for each row, so a row without a selected
  // column still gets its own, empty, entry in the mask.
  QVIRunRowBuilder builder;
  for (uint32_t r = 0; r < rows; ++r) {
    rule.startRow(r);
    builder.clear();
    bool inside = false;
    int32_t start = 0;
    for (uint32_t c = 0; c < cols; ++c) {
      const bool selected = rule.selected(c);
      if (selected && !inside) {
        start = int32_t(c);
        inside = true;
      } else if (!selected && inside) {
        // Both ends of a run are inclusive. With five columns selected as 0 1 1 0 1, column 3
        // closes the run 1 to 2, and the run opened at column 4 is closed after the loop as 4 to
        // 4.
        builder.append(start, int32_t(c) - 1);
        inside = false;
      }
    }
    // A run that reaches the right edge meets no unselected column to close it; without this line
    // it would be lost.
    if (inside) builder.append(start, int32_t(cols) - 1);
    mask.setRow(r, builder.toRow());
  }
}

// Whole-pixel rules over N bands (0: any band count, taken at run time).
template <typename T, int N, bool Tolerant>
struct WholePixelRule {
  // Size of the fixed arrays below, which spare the scan a heap allocation. The constructor throws
  // for more bands before it writes to any of them, and buildMergeMask turns the exception into
  // its status.
  static const int kMaxBands = 64;

  WholePixelRule(const Windows &w, const QVIPixel &noData, double tolerance)
      : windows(w), bands(N ? uint16_t(N) : w.dst.getNumBands()), tolerance(tolerance) {
    if (bands > kMaxBands) throw QVUtilException(QV_STATUS_OUT_OF_RANGE);
    // Reads one no-data sample for each band as a T, so the pixel needs at least that many bands
    // and the same data type as the windows.
    for (uint16_t b = 0; b < bands; ++b) memcpy(&n[b], noData.getSampleValueAddr(b), sizeof(T));
  }
  // For a non-zero N this is a compile-time constant, which lets the compiler unroll the band
  // loops; only N of 0 reads the member.
  uint16_t count() const { return N ? uint16_t(N) : bands; }
  void startRow(uint32_t r) {
    for (uint16_t b = 0; b < count(); ++b) {
      d[b] = windows.dstRow(b, r);
      s[b] = windows.srcRow(b, r);
    }
  }
  bool selected(uint32_t c) const {
    // The exact rule looks at the source alone: one band that differs from no-data is enough to
    // take the whole pixel. With no-data 0,0,0 a source of 0,0,7 is selected.
    if (!Tolerant) {
      for (uint16_t b = 0; b < count(); ++b)
        if (load<T>(s[b], c) != n[b]) return true;
      return false;
    }
    // The tolerant rule needs both pixels over all bands before it can decide, so this loop has no
    // early exit. The distances are sums of squared differences from no-data, computed in double
    // so that unsigned samples cannot wrap.
    bool sourceIsNoData = true, destinationIsNoData = true;
    double distSource = 0.0, distDestination = 0.0;
    for (uint16_t b = 0; b < count(); ++b) {
      const T sv = load<T>(s[b], c), dv = load<T>(d[b], c);
      sourceIsNoData = sourceIsNoData && sv == n[b];
      destinationIsNoData = destinationIsNoData && dv == n[b];
      const double ds = double(n[b]) - double(sv), dd = double(n[b]) - double(dv);
      distSource += ds * ds;
      distDestination += dd * dd;
    }
    // The order matters: where both pixels are no-data the source is refused first and the
    // destination stays.
    if (sourceIsNoData) return false;
    if (destinationIsNoData) return true;
    // Three bands at magnification 1 give a tolerance of 48. With no-data 0, a source of 2,2,2
    // (distance 12) leaves a destination of 10,10,10 (distance 300) alone, while a source of 5,5,5
    // (distance 75) replaces it. A destination of 3,3,3 (distance 27) is itself within the
    // tolerance and gives way to any source that is not exactly no-data.
    return tolerance < distSource || tolerance > distDestination || distSource > 2.0 * distDestination;
  }

  const Windows &windows;
  const uint16_t bands;
  const double tolerance;
  T n[kMaxBands];
  const uint8_t *d[kMaxBands];
  const uint8_t *s[kMaxBands];
};

// Per-band rules; the method is a template argument so that no pixel pays for choosing it.
template <typename T, int Method>
struct BandRule {
  BandRule(const Windows &w, uint16_t dstBand, uint16_t srcBand, const QVIPixel *noData, double tolerance)
      : windows(w), dstBand(dstBand), srcBand(srcBand), tolerance(tolerance) {
    // The minimum and maximum rules never read n, so they work without a no-data pixel;
    // buildMergeMask has refused a null one for the other two methods.
    n = T();
    if (noData) memcpy(&n, noData->getSampleValueAddr(srcBand), sizeof(T));
  }
  void startRow(uint32_t r) {
    d = windows.dstRow(dstBand, r);
    s = windows.srcRow(srcBand, r);
  }
  bool selected(uint32_t c) const {
    const T sv = load<T>(s, c), dv = load<T>(d, c);
    switch (Method) {
      case QVI_MERGE_BAND_MIN:
        // The comparison is strict here and in the maximum rule, so equal samples keep the
        // destination and add nothing to the mask.
        return sv < dv;
      case QVI_MERGE_BAND_MAX:
        return dv < sv;
      case QVI_MERGE_BAND_NODATA_EXACT:
        return sv != n;
      default: {
        if (sv == n) return false;
        if (dv == n) return true;
        const double ds = double(n) - double(sv), dd = double(n) - double(dv);
        // One band at magnification 1 has a tolerance of 16, a difference of 4 squared. With
        // no-data 0 and a destination of 5 (25), a source of 3 (9) is refused and one of 5 (25) is
        // taken.
        return tolerance > dd * dd || tolerance < ds * ds || ds * ds > 2.0 * dd * dd;
      }
    }
  }

  const Windows &windows;
  const uint16_t dstBand, srcBand;
  const double tolerance;
  T n;
  const uint8_t *d = nullptr;
  const uint8_t *s = nullptr;
};

template <typename T, bool Tolerant>
void buildWholePixel(QVIRunMask &mask, const Windows &w, uint32_t rows, uint32_t cols, const QVIPixel &noData,
                     double tolerance) {
  // One and three bands get rules with a fixed band count; any other count goes through the
  // run-time rule, which gives the same answers.
  switch (w.dst.getNumBands()) {
    case 1: {
      WholePixelRule<T, 1, Tolerant> rule(w, noData, tolerance);
      scanRows(mask, rows, cols, rule);
      break;
    }
    case 3: {
      WholePixelRule<T, 3, Tolerant> rule(w, noData, tolerance);
      scanRows(mask, rows, cols, rule);
      break;
    }
    default: {
      WholePixelRule<T, 0, Tolerant> rule(w, noData, tolerance);
      scanRows(mask, rows, cols, rule);
    }
  }
}

template <typename T, int Method>
void scanBand(QVIRunMask &mask, const Windows &w, uint32_t rows, uint32_t cols, uint16_t dstBand, uint16_t srcBand,
              const QVIPixel *noData, double tolerance) {
  BandRule<T, Method> rule(w, dstBand, srcBand, noData, tolerance);
  scanRows(mask, rows, cols, rule);
}

template <typename T>
void buildPerBand(QVIRunMask &mask, const Windows &w, uint32_t rows, uint32_t cols, int32_t method, uint16_t dstBand,
                  uint16_t srcBand, const QVIPixel *noData, double tolerance) {
  switch (method) {
    case QVI_MERGE_BAND_MIN:
      scanBand<T, QVI_MERGE_BAND_MIN>(mask, w, rows, cols, dstBand, srcBand, noData, tolerance);
      break;
    case QVI_MERGE_BAND_MAX:
      scanBand<T, QVI_MERGE_BAND_MAX>(mask, w, rows, cols, dstBand, srcBand, noData, tolerance);
      break;
    case QVI_MERGE_BAND_NODATA_EXACT:
      scanBand<T, QVI_MERGE_BAND_NODATA_EXACT>(mask, w, rows, cols, dstBand, srcBand, noData, tolerance);
      break;
    default:
      // Reached only for the tolerant method, because buildMergeMask has already limited the
      // method to the per-band range.
      scanBand<T, QVI_MERGE_BAND_NODATA_TOLERANT>(mask, w, rows, cols, dstBand, srcBand, noData, tolerance);
  }
}

}  // namespace

// Magnification has to be above zero, since both tolerances divide by it. The mask is reset before
// the remaining checks, so after a failure its earlier contents are gone and the caller must go by
// the status.
QVStatusCode buildMergeMask(int32_t method, double magnification, const QVIRasterBuffer &destination,
                            int32_t destinationBand, const QVIRasterBuffer &source, int32_t sourceBand,
                            const QVIPixel *noData, QVIRunMask &mask) {
  const bool needsNoData = method == QVI_MERGE_NODATA_EXACT || method == QVI_MERGE_NODATA_TOLERANT ||
                           method == QVI_MERGE_BAND_NODATA_EXACT || method == QVI_MERGE_BAND_NODATA_TOLERANT;
  if (!noData && needsNoData) return QV_STATUS_OUT_OF_RANGE;
  const uint32_t rows = destination.getNumRows() < source.getNumRows() ? destination.getNumRows() : source.getNumRows();
  const uint32_t cols = destination.getNumCols() < source.getNumCols() ? destination.getNumCols() : source.getNumCols();
  QVStatusCode status = mask.reset(rows);
  if (status != QV_STATUS_SUCCESS) return status;
  // Reduced scenes get a wider tolerance and enlarged ones keep that of magnification 1: for three
  // bands it is 48 at 1 and above, and 96 at 0.5.
  const double m = magnification < 1.0 ? magnification : 1.0;
  const Windows windows{destination, source};

  try {
    if (destinationBand < 0 && sourceBand < 0) {
      // The rules read both windows with the destination's band count and sample type, so the
      // layouts must agree before any row is touched.
      if ((status = destination.getPixelProps().checkCompatibility(source.getPixelProps())) != QV_STATUS_SUCCESS)
        return status;
      if (noData && noData->getNumBands() < destination.getNumBands()) return QV_STATUS_BAND_COUNT_MISMATCH;
      const double tolerance = 16.0 * destination.getNumBands() / m;
      // Packs method and data type into one switch value. The whole-pixel methods fit in the low
      // eight bits, so the pairs cannot collide; a per-band method that arrives with both bands
      // negative matches no case and ends in the default.
      switch (method | (destination.getPixelProps().getDataType() << 8)) {
        case QVI_MERGE_NODATA_EXACT | (QVI_SAMPLE_UINT8 << 8):
        case QVI_MERGE_NODATA_EXACT | (QVI_SAMPLE_SINT8 << 8):
          buildWholePixel<uint8_t, false>(mask, windows, rows, cols, *noData, tolerance);
          break;
        case QVI_MERGE_NODATA_EXACT | (QVI_SAMPLE_UINT16 << 8):
          buildWholePixel<uint16_t, false>(mask, windows, rows, cols, *noData, tolerance);
          break;
        case QVI_MERGE_NODATA_EXACT | (QVI_SAMPLE_SINT16 << 8):
          buildWholePixel<int16_t, false>(mask, windows, rows, cols, *noData, tolerance);
          break;
        case QVI_MERGE_NODATA_EXACT | (QVI_SAMPLE_FLOAT32 << 8):
          buildWholePixel<float, false>(mask, windows, rows, cols, *noData, tolerance);
          break;
        case QVI_MERGE_NODATA_TOLERANT | (QVI_SAMPLE_UINT8 << 8):
        case QVI_MERGE_NODATA_TOLERANT | (QVI_SAMPLE_SINT8 << 8):
          buildWholePixel<uint8_t, true>(mask, windows, rows, cols, *noData, tolerance);
          break;
        case QVI_MERGE_NODATA_TOLERANT | (QVI_SAMPLE_UINT16 << 8):
          buildWholePixel<uint16_t, true>(mask, windows, rows, cols, *noData, tolerance);
          break;
        case QVI_MERGE_NODATA_TOLERANT | (QVI_SAMPLE_SINT16 << 8):
          buildWholePixel<int16_t, true>(mask, windows, rows, cols, *noData, tolerance);
          break;
        case QVI_MERGE_NODATA_TOLERANT | (QVI_SAMPLE_FLOAT32 << 8):
          buildWholePixel<float, true>(mask, windows, rows, cols, *noData, tolerance);
          break;
        default:
          return QV_STATUS_OUT_OF_RANGE;
      }
      return QV_STATUS_SUCCESS;
    }
    // Also catches the mixed call in which just one of the two bands is negative. The no-data
    // pixel is indexed by the source band, hence the check against its own band count.
    if (destinationBand < 0 || sourceBand < 0 || destinationBand >= destination.getNumBands() ||
        sourceBand >= source.getNumBands() || method < QVI_MERGE_BAND_MIN || method > QVI_MERGE_BAND_NODATA_TOLERANT ||
        (noData && sourceBand >= noData->getNumBands()))
      return QV_STATUS_OUT_OF_RANGE;
    const uint16_t db = uint16_t(destinationBand), sb = uint16_t(sourceBand);
    // A single T loads both samples, so differing types cannot be compared. Only the two chosen
    // bands have to agree here, not the whole pixel layouts.
    if (destination.getPixelProps().getSample(db)->getDataType() != source.getPixelProps().getSample(sb)->getDataType())
      return QV_STATUS_DATATYPE_MISMATCH;
    const double tolerance = 16.0 / m;
    switch (destination.getPixelProps().getSample(db)->getDataType()) {
      case QVI_SAMPLE_UINT8:
      case QVI_SAMPLE_SINT8:
        buildPerBand<uint8_t>(mask, windows, rows, cols, method, db, sb, noData, tolerance);
        break;
      case QVI_SAMPLE_UINT16:
        buildPerBand<uint16_t>(mask, windows, rows, cols, method, db, sb, noData, tolerance);
        break;
      case QVI_SAMPLE_SINT16:
        buildPerBand<int16_t>(mask, windows, rows, cols, method, db, sb, noData, tolerance);
        break;
      case QVI_SAMPLE_FLOAT32:
        buildPerBand<float>(mask, windows, rows, cols, method, db, sb, noData, tolerance);
        break;
      default:
        return QV_STATUS_OUT_OF_RANGE;
    }
    return QV_STATUS_SUCCESS;
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
}

}  // namespace Quovane
