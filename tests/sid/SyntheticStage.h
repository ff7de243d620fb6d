// A MrSID image as the adapter sees it, with pixels known from a formula instead of a decoder: any size,
// colour space, band count and sample type, and any number of power-of-two levels, of which its decoder
// may be said to make only the finest. It records the scenes it is asked to read, and can be made to
// throw from a decode, to fail decodes with a status, to claim decoder memory for each column or to have
// no geo coordinate.
#pragma once

#include <cstdint>
#include <vector>

#include "interface/MrSIDImageReaderInterface.h"
#include "QVIImageReader.h"
#include "QVIRef.h"
#include "QVIScene.h"

namespace SidTest {

using namespace Quovane;

// Sample `band` of pixel (column, row) of the image reduced `level` times; 8-bit images keep its low
// byte. Neighbouring rows, columns, levels and bands all differ.
inline uint16_t sampleAt(int64_t column, int64_t row, int level, int band) {
  return uint16_t((column * 257 + row * 31 + level * 4099 + band * 1021) & 0xFFFF);
}

class SyntheticStage : public QVIImageReader, public MrSIDImageReaderInterface {
 public:
  // `levels` reductions below full size: the minimum magnification is 2^-levels.
  SyntheticStage(uint32_t width, uint32_t height, QVIColorSpace space, uint16_t bands, QVISampleType type, int levels);
  ~SyntheticStage() override;

  uint8_t getNumLevels() const override { return uint8_t(levels_); }
  // The levels, or decodedLevels when that is 0 or more.
  uint8_t getNumDecodedLevels() const override { return uint8_t(decodedLevels < 0 ? levels_ : decodedLevels); }
  void getVersion(uint8_t &major, uint8_t &minor, uint8_t &revision, uint8_t &extra) const override {
    major = minor = revision = extra = 0;
  }

  int64_t getFileSize() override { return -1; }
  // The scene's pixels, decoderBytesPerColumn for each of its columns and decoderBytesPerScene.
  int64_t estimateSceneCost(const QVIScene &scene) override;
  const QVIGeoCoord *getGeoCoord() override;
  QVStatusCode beginDecode(const QVIScene &scene) override;
  QVStatusCode decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &strip) override;
  QVStatusCode endDecode() override { return QV_STATUS_SUCCESS; }

  // The scenes readScene was asked for, in order.
  std::vector<QVIScene> reads;
  bool withoutGeoCoord = false;
  bool throwOnDecode = false;
  // Not QV_STATUS_SUCCESS: the answer of every decode of a strip that starts at or right of the column.
  QVStatusCode failure = QV_STATUS_SUCCESS;
  int64_t failureFromColumn = 0;
  int64_t decoderBytesPerColumn = 0;
  int64_t decoderBytesPerScene = 0;
  // Set when the stage is deleted.
  bool *destroyed = nullptr;
  int decodedLevels = -1;

 private:
  int levels_;
};

// A new stage in a holder that owns its first reference.
QVIRef<SyntheticStage> makeStage(uint32_t width, uint32_t height, QVIColorSpace space, uint16_t bands,
                                 QVISampleType type, int levels);

}  // namespace SidTest
