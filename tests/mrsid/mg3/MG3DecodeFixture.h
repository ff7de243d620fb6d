// A single-image reader over an MG3 file in memory, as the adapter opens one (memory usage 1, the
// stream closed between uses), and the reading of a scene into signed values per band.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "MG3Coefficients.h"
#include "QVIRasterBuffer.h"
#include "QVIScene.h"
#include "ScriptedStream.h"
#include "mg3/MG3SingleImageReader.h"

namespace mg3test {

struct DecodedScene {
  int32_t width = 0, height = 0;
  std::vector<std::vector<int32_t>> bands;  // row by row
};

class MG3DecodeFixture {
 public:
  ~MG3DecodeFixture() {
    if (reader_) reader_->release();
  }

  Quovane::QVStatusCode open(const std::vector<uint8_t> &bytes, int32_t memoryUsage = 1, int32_t streamUsage = 3) {
    if (reader_) reader_->release();
    reader_ = nullptr;
    stream_.reset(new ScriptedStream(bytes));
    container_.reset(new Quovane::MG3FileSimpleContainer(stream_.get(), streamUsage == 2));
    Quovane::QVStatusCode status = container_->open();
    if (status != Quovane::QV_STATUS_SUCCESS) return status;
    reader_ = Quovane::MG3SingleImageReader::create();
    return reader_->initialize(container_.get(), 0, nullptr, memoryUsage, streamUsage);
  }

  // The scene's pixels as signed values; the buffer is the scene's size in the reader's pixel.
  Quovane::QVStatusCode read(const Quovane::QVIScene &scene, DecodedScene &out) {
    out.width = scene.getNumCols();
    out.height = scene.getNumRows();
    const Quovane::QVIPixel &pixel = *reader_->getPixelProps();
    Quovane::QVIRasterBuffer buffer(pixel, uint32_t(out.width), uint32_t(out.height), nullptr);
    const Quovane::QVStatusCode status = reader_->readScene(scene, buffer);
    out.bands.assign(pixel.getNumBands(), std::vector<int32_t>());
    for (uint16_t b = 0; b < pixel.getNumBands(); ++b)
      for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x)
          out.bands[b].push_back(
              sample(buffer.getWindowSamplePtr(uint32_t(x), uint32_t(y), b), pixel.getSample(b)->getDataType()));
    return status;
  }

  // The scene x, y, w, h at 2^-level.
  static Quovane::QVIScene scene(int32_t x, int32_t y, int32_t w, int32_t h, int level) {
    return Quovane::QVIScene(x, y, w, h, std::ldexp(1.0, -level));
  }

  Quovane::MG3SingleImageReader &reader() { return *reader_; }
  ScriptedStream &stream() { return *stream_; }

 private:
  static int32_t sample(const void *p, Quovane::QVISampleType type) {
    switch (type) {
      case Quovane::QVI_SAMPLE_UINT8:
        return *static_cast<const uint8_t *>(p);
      case Quovane::QVI_SAMPLE_SINT8:
        return *static_cast<const int8_t *>(p);
      case Quovane::QVI_SAMPLE_UINT16:
        return *static_cast<const uint16_t *>(p);
      case Quovane::QVI_SAMPLE_SINT16:
        return *static_cast<const int16_t *>(p);
      default:
        return 0;
    }
  }

  std::unique_ptr<ScriptedStream> stream_;
  std::unique_ptr<Quovane::MG3FileSimpleContainer> container_;
  Quovane::MG3SingleImageReader *reader_ = nullptr;
};

// The plane's values over x, y, w, h, each held inside [low, high].
inline std::vector<int32_t> clampedWindow(const Plane &p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t low,
                                          int32_t high) {
  std::vector<int32_t> out;
  for (int32_t r = y; r < y + h; ++r)
    for (int32_t c = x; c < x + w; ++c) out.push_back(std::min(std::max(p.at(c, r), low), high));
  return out;
}

}  // namespace mg3test
