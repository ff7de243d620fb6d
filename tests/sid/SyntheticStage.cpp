/*
 * An image stage without a file: it computes each sample from its position, so tests can predict
 * any pixel. It keeps the scenes it is asked to decode, and its public settings let a test inject
 * failures, extra memory cost or a missing placement.
 */
#include "SyntheticStage.h"

#include <cmath>
#include <cstring>
#include <new>

#include "QVIPixel.h"
#include "QVIRasterBuffer.h"
#include "QVIUtils.h"

namespace SidTest {

SyntheticStage::SyntheticStage(uint32_t width, uint32_t height, QVIColorSpace space, uint16_t bands, QVISampleType type,
                               int levels)
    : levels_(levels) {
  setMetadata(nullptr);
  setDimensions(width, height);
  setPixelProps(QVIPixel(space, bands, type));
  // The smallest magnification is 2 to the power of -levels: three levels give 0.125 to 1.
  setMagnificationRange(std::ldexp(1.0, -levels), 1.0);
  setDefaultGeoCoord(*this);
}

SyntheticStage::~SyntheticStage() {
  // The flag belongs to the test and must outlive the stage.
  if (destroyed) *destroyed = true;
}

const QVIGeoCoord *SyntheticStage::getGeoCoord() { return withoutGeoCoord ? nullptr : QVIImageReader::getGeoCoord(); }

int64_t SyntheticStage::estimateSceneCost(const QVIScene &scene) {
  // Widened before multiplying so that wide scenes do not overflow; the division drops anything
  // below 1024.
  return QVIImageReader::estimateSceneCost(scene) +
         (int64_t(scene.getNumCols()) * decoderBytesPerColumn + decoderBytesPerScene) / 1024;
}

QVStatusCode SyntheticStage::beginDecode(const QVIScene &scene) {
  reads.push_back(scene);
  return QV_STATUS_SUCCESS;
}

QVStatusCode SyntheticStage::decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &strip) {
  if (throwOnDecode) throw std::bad_alloc();
  const int level = QVIUtils::magToLevel(strip.getMag());
  const int64_t column0 = strip.getUpperLeftColInt(), row0 = strip.getUpperLeftRowInt();
  // Only strips starting at or beyond the given column fail, and they leave the buffer unwritten.
  if (failure != QV_STATUS_SUCCESS && column0 >= failureFromColumn) return failure;
  for (uint16_t band = 0; band < buffer.getNumBands(); ++band) {
    const uint32_t bytes = buffer.getSampleSize(band);
    for (uint32_t r = 0; r < buffer.getNumRows(); ++r) {
      for (uint32_t c = 0; c < buffer.getNumCols(); ++c) {
        // The strip's origin is added, so values do not depend on how a scene is cut into strips.
        const uint16_t value = sampleAt(column0 + c, row0 + r, level, band);
        void *at = buffer.getWindowSamplePtr(c, r, band);
        if (bytes == 1)
          *static_cast<uint8_t *>(at) = uint8_t(value);
        else
          std::memcpy(at, &value, 2);
      }
    }
  }
  return QV_STATUS_SUCCESS;
}

QVIRef<SyntheticStage> makeStage(uint32_t width, uint32_t height, QVIColorSpace space, uint16_t bands,
                                 QVISampleType type, int levels) {
  QVIRef<SyntheticStage> stage;
  stage.adopt(new SyntheticStage(width, height, space, bands, type, levels));
  return stage;
}

}  // namespace SidTest
