// Shared in-memory fixtures of the pipeline tests: a pattern stage that logs its calls, recording
// delegates, a fake stage manager, and sample access helpers.
#pragma once

#include "QVIGeoCoord.h"
#include "QVIImageReader.h"
#include "QVIImageStageManager.h"
#include "QVIInterruptDelegate.h"
#include "QVIPixel.h"
#include "QVIProgressDelegate.h"
#include "QVIRasterBuffer.h"
#include "QVIRef.h"
#include "QVIScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace PipelineFixtures {

using namespace Quovane;

// The value every pattern stage delivers at whole pixel (col, row) of its magnification.
inline int patternValue(int64_t col, int64_t row, int band, int seed) {
  // The remainder of a negative number is negative in C++, so 251 is added back; the final 1
  // brings the result to 1 to 251. It fits an unsigned byte and is never 0, so a zero in a buffer
  // did not come from the pattern. At column -1, with all else 0, -7 becomes 244 and then 245.
  const int64_t v = (7 * col + 13 * row + 31 * band + seed) % 251;
  return int(v < 0 ? v + 251 : v) + 1;
}

// Reads by the data type of the band asked for and widens to double, which holds each of these
// types exactly, so tests can compare with ==. The bytes are copied out because the pointer need
// not be aligned for the type.
inline double readSample(const QVIRasterBuffer &buffer, uint32_t col, uint32_t row, uint16_t band) {
  const void *p = buffer.getWindowSamplePtr(col, row, band);
  switch (buffer.getPixelProps().getSample(band)->getDataType()) {
    case QVI_SAMPLE_UINT8: {
      uint8_t v;
      memcpy(&v, p, 1);
      return v;
    }
    case QVI_SAMPLE_SINT8: {
      int8_t v;
      memcpy(&v, p, 1);
      return v;
    }
    case QVI_SAMPLE_UINT16: {
      uint16_t v;
      memcpy(&v, p, 2);
      return v;
    }
    case QVI_SAMPLE_SINT16: {
      int16_t v;
      memcpy(&v, p, 2);
      return v;
    }
    case QVI_SAMPLE_UINT32: {
      uint32_t v;
      memcpy(&v, p, 4);
      return v;
    }
    case QVI_SAMPLE_SINT32: {
      int32_t v;
      memcpy(&v, p, 4);
      return v;
    }
    case QVI_SAMPLE_FLOAT32: {
      float v;
      memcpy(&v, p, 4);
      return v;
    }
    case QVI_SAMPLE_FLOAT64: {
      double v;
      memcpy(&v, p, 8);
      return v;
    }
    // NaN is unequal to everything, itself included, so a comparison on an unknown type fails
    // instead of passing by chance.
    default:
      return NAN;
  }
}

// The counterpart of readSample. Integer types drop the fraction, so 250.9 is stored as 250. The
// value must fit the band's type, since converting a double that is out of range is undefined.
inline void writeSample(const QVIRasterBuffer &buffer, uint32_t col, uint32_t row, uint16_t band, double value) {
  void *p = buffer.getWindowSamplePtr(col, row, band);
  switch (buffer.getPixelProps().getSample(band)->getDataType()) {
    case QVI_SAMPLE_UINT8: {
      uint8_t v = uint8_t(value);
      memcpy(p, &v, 1);
      break;
    }
    case QVI_SAMPLE_SINT8: {
      int8_t v = int8_t(value);
      memcpy(p, &v, 1);
      break;
    }
    case QVI_SAMPLE_UINT16: {
      uint16_t v = uint16_t(value);
      memcpy(p, &v, 2);
      break;
    }
    case QVI_SAMPLE_SINT16: {
      int16_t v = int16_t(value);
      memcpy(p, &v, 2);
      break;
    }
    case QVI_SAMPLE_UINT32: {
      uint32_t v = uint32_t(value);
      memcpy(p, &v, 4);
      break;
    }
    case QVI_SAMPLE_SINT32: {
      int32_t v = int32_t(value);
      memcpy(p, &v, 4);
      break;
    }
    case QVI_SAMPLE_FLOAT32: {
      float v = float(value);
      memcpy(p, &v, 4);
      break;
    }
    case QVI_SAMPLE_FLOAT64: {
      memcpy(p, &value, 8);
      break;
    }
    // An unknown type leaves the buffer untouched.
    default:
      break;
  }
}

struct StageCall {
  enum Kind { BEGIN, DECODE, END } kind;
  QVIScene scene;
  // Size of the caller's buffer window; stays 0 for BEGIN and END, which have no buffer.
  uint32_t windowCols = 0, windowRows = 0;
};

// A reader whose pixels follow patternValue; logs every decode call and can fail one of them.
class PatternStage : public QVIImageReader {
 public:
  // The default placement comes last because it is worked out from the image, whose dimensions
  // must be set by then.
  PatternStage(uint32_t width, uint32_t height, const QVIPixel &pixel, double minMag = 1.0, double maxMag = 1.0) {
    setMetadata(nullptr);
    setDimensions(width, height);
    setPixelProps(pixel);
    setMagnificationRange(minMag, maxMag);
    setDefaultGeoCoord(*this);
  }
  // Reports its end through a counter that belongs to someone else, so the counter must outlive
  // the stage.
  ~PatternStage() override {
    if (destroyed) ++*destroyed;
  }

  int64_t getFileSize() override { return fileSize; }

  QVStatusCode beginDecode(const QVIScene &scene) override { return record(StageCall::BEGIN, scene, 0, 0); }
  // The call is logged before anything is written, so a call made to fail still appears in the log
  // but leaves the buffer as it was.
  QVStatusCode decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &strip) override {
    QVStatusCode status = record(StageCall::DECODE, strip, buffer.getNumCols(), buffer.getNumRows());
    // Strip positions are pixels of the strip's own magnification, so a pixel's value depends only
    // on where it lies in the image and not on how the image was cut into strips.
    if (status != QV_STATUS_SUCCESS) return status;
    // Writes exactly the caller's window, at the strip's whole pixels.
    const int64_t col0 = strip.getUpperLeftColInt(), row0 = strip.getUpperLeftRowInt();
    for (uint16_t b = 0; b < buffer.getNumBands(); ++b)
      for (uint32_t r = 0; r < buffer.getNumRows(); ++r)
        for (uint32_t c = 0; c < buffer.getNumCols(); ++c)
          writeSample(buffer, c, r, b, patternValue(col0 + c, row0 + r, b, seed));
    return QV_STATUS_SUCCESS;
  }
  QVStatusCode endDecode() override { return record(StageCall::END, QVIScene(), 0, 0); }

  // Counts failed calls too, as record logs before it answers.
  size_t count(StageCall::Kind kind) const {
    size_t n = 0;
    for (const StageCall &call : log) n += call.kind == kind;
    return n;
  }
  // Decode calls whose window differs from the strip's whole-pixel size.
  size_t windowMismatches() const {
    size_t n = 0;
    for (const StageCall &call : log)
      n += call.kind == StageCall::DECODE &&
           (int64_t(call.windowCols) != call.scene.getNumCols() || int64_t(call.windowRows) != call.scene.getNumRows());
    return n;
  }

  std::vector<StageCall> log;
  int seed = 0;
  int64_t fileSize = -1;
  // Position in the log, counted from 0 over begin, decode and end calls together: 0 fails the
  // first call whatever its kind. The default is never reached.
  size_t failAtCall = SIZE_MAX;
  QVStatusCode failStatus = QV_STATUS_FAILURE;
  int *destroyed = nullptr;

 private:
  QVStatusCode record(StageCall::Kind kind, const QVIScene &scene, uint32_t cols, uint32_t rows) {
    log.push_back({kind, scene, cols, rows});
    // The call is already in the log here, so its own position is the size less one.
    return log.size() - 1 == failAtCall ? failStatus : QV_STATUS_SUCCESS;
  }
};

// Makes a counted stage; the holder owns its first reference.
inline QVIRef<PatternStage> makePattern(uint32_t width, uint32_t height, const QVIPixel &pixel, double minMag = 1.0,
                                        double maxMag = 1.0) {
  QVIRef<PatternStage> stage;
  stage.adopt(new PatternStage(width, height, pixel, minMag, maxMag));
  return stage;
}

struct RecordingProgress : QVIProgressDelegate {
  QVStatusCode setProgress(float fraction) override {
    values.push_back(fraction);
    // Compared after the value is stored, so failAt counts from 1, unlike the stage's failAtCall.
    // Only that one report gets the answer; later ones succeed again.
    return values.size() == failAt ? answer : QV_STATUS_SUCCESS;
  }
  std::vector<float> values;
  size_t failAt = SIZE_MAX;
  QVStatusCode answer = 0;
};

struct RecordingInterrupt : QVIInterruptDelegate {
  // Counts before comparing, so stopAt 1 interrupts at the first question. Later questions are
  // answered with success again.
  QVStatusCode getInterrupt() override { return ++calls == stopAt ? answer : QV_STATUS_SUCCESS; }
  size_t calls = 0;
  size_t stopAt = SIZE_MAX;
  QVStatusCode answer = 7;
};

// One tile of a fake file: a pattern stage placed by a geo coordinate.
struct TileSpec {
  uint32_t width, height;
  double x, y, xRes, yRes;
  // Different seeds let a test tell which tile a pixel came from where tiles overlap or meet.
  int seed = 0;
  double minMag = 1.0, maxMag = 1.0;
  int64_t fileSize = -1;
  int noData = -1;  // every band's no-data value, or none
};

// Hands out pattern stages for a list of tile specs; counts creations and the stages still alive.
class FakeStageManager : public QVIImageStageManager {
 public:
  // The specs are moved into tiles, so the count must be taken from the member; the parameter may
  // be empty by then.
  FakeStageManager(const QVIPixel &pixel, std::vector<TileSpec> specs) : tiles(std::move(specs)), pixel_(pixel) {
    setNumStages(uint32_t(this->tiles.size()));
  }

  QVStatusCode createStage(uint32_t index, QVIImageStage *&stage) override {
    // Cleared first so that a refused index or a forced failure leaves the caller with null.
    // Neither is counted as created.
    stage = nullptr;
    if (index >= getNumStages()) return QV_STATUS_OUT_OF_RANGE;
    if (index == failIndex) return failStatus;
    ++created;
    // Taken after created went up, so the peak includes the stage about to be made.
    mostLive = std::max(mostLive, live());
    const TileSpec &t = tiles[index];
    PatternStage *tile = new PatternStage(t.width, t.height, pixel_, t.minMag, t.maxMag);
    tile->seed = t.seed;
    tile->fileSize = t.fileSize;
    // The stage keeps a pointer into this manager, so the manager must outlive the tiles it hands
    // out.
    tile->destroyed = &destroyed;
    tile->setStripHeight(tileStripHeight);
    tile->setGeoCoord(QVIGeoCoord(t.x, t.y, t.xRes, t.yRes, 0, 0, nullptr));
    if (t.noData >= 0) {
      // Starts as a copy of the tile's pixel so that bands and type match. The samples are set as
      // unsigned bytes, so a spec with a no-data value needs an 8-bit pixel and a value up to 255.
      QVIPixel noData(pixel_);
      for (uint16_t b = 0; b < noData.getNumBands(); ++b) noData.setSampleValueUint8(b, uint8_t(t.noData));
      tile->setNoDataPixel(&noData);
    }
    // The manager keeps no pointer of its own. The caller must release the stage, and live() goes
    // down only when it does.
    stage = tile;
    return QV_STATUS_SUCCESS;
  }

  // Right only while the tiles come from createStage, since that is where both counters are tied
  // to a stage.
  int live() const { return created - destroyed; }

  std::vector<TileSpec> tiles;
  int created = 0;
  int destroyed = 0;
  int mostLive = 0;  // the most tiles alive at once
  uint32_t failIndex = UINT32_MAX;
  QVStatusCode failStatus = QV_STATUS_FAILURE;
  uint32_t tileStripHeight = 16;

 private:
  QVIPixel pixel_;
};

inline QVIPixel gray8() { return QVIPixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8); }
inline QVIPixel rgb8() { return QVIPixel(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT8); }

}  // namespace PipelineFixtures
