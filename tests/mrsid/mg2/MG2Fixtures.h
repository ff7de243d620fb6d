// Shared fixtures of the MG2 decoding tests: readers over files made by the test writer, scenes
// decoded into buffers of any sample type, and random test images.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "MG2Streams.h"
#include "MG2TestWriter.h"
#include "QVIPixel.h"
#include "QVIRasterBuffer.h"
#include "QVIRef.h"
#include "QVIScene.h"
#include "mg2/MG2ImageReader.h"

namespace MG2Test {

using namespace Quovane;

// A reader over the bytes; the stream lives as long as the reader.
struct OpenImage {
  explicit OpenImage(const std::vector<uint8_t> &bytes, int32_t memoryUsage = 1, int32_t streamUsage = 3)
      : stream(streamOf(bytes)), reader(MG2ImageReader::create()) {
    status = reader->initialize(stream.get(), nullptr, memoryUsage, streamUsage);
  }
  ~OpenImage() { reader->release(); }
  OpenImage(const OpenImage &) = delete;
  OpenImage &operator=(const OpenImage &) = delete;

  std::unique_ptr<QVIODynamicMemStream> stream;
  MG2ImageReader *reader;
  QVStatusCode status = QV_STATUS_FAILURE;
};

// The decoded samples of a scene, band-sequential, as doubles.
struct Decoded {
  QVStatusCode status = QV_STATUS_FAILURE;
  uint32_t width = 0, height = 0, bands = 0;
  std::vector<double> samples;
  double at(uint32_t x, uint32_t y, uint32_t band = 0) const {
    return samples[(size_t(band) * height + y) * width + x];
  }
};

// Reads the scene (columns, rows at magnification mag) with the strip height into a buffer of the
// given sample type and colour space.
inline Decoded decodeScene(MG2ImageReader &reader, const QVIScene &scene, QVISampleType type,
                           uint32_t stripHeight = 64) {
  Decoded out;
  const QVIPixel &props = *reader.getPixelProps();
  QVIPixel pixel(props.getColorSpace(), props.getNumBands(), type);
  out.width = uint32_t(scene.getNumCols());
  out.height = uint32_t(scene.getNumRows());
  out.bands = pixel.getNumBands();
  QVIRasterBuffer buffer(pixel, out.width, out.height, nullptr);
  reader.setStripHeight(stripHeight);
  out.status = reader.readScene(scene, buffer);
  out.samples.resize(size_t(out.bands) * out.width * out.height);
  for (uint32_t b = 0; b < out.bands; ++b) {
    for (uint32_t y = 0; y < out.height; ++y) {
      for (uint32_t x = 0; x < out.width; ++x) {
        const void *p = buffer.getWindowSamplePtr(x, y, uint16_t(b));
        double v = 0;
        if (type == QVI_SAMPLE_UINT8) v = *static_cast<const uint8_t *>(p);
        if (type == QVI_SAMPLE_UINT16) v = *static_cast<const uint16_t *>(p);
        if (type == QVI_SAMPLE_SINT8) v = *static_cast<const int8_t *>(p);
        if (type == QVI_SAMPLE_FLOAT32) v = *static_cast<const float *>(p);
        out.samples[(size_t(b) * out.height + y) * out.width + x] = v;
      }
    }
  }
  return out;
}

inline Decoded decodeWhole(MG2ImageReader &reader, QVISampleType type, int32_t level = 0, uint32_t stripHeight = 64) {
  int32_t w = 0, h = 0;
  const double mag = level >= 0 ? 1.0 / double(1u << level) : double(1u << -level);
  reader.getSizeAtMagnification(mag, w, h);
  return decodeScene(reader, QVIScene(0, 0, w, h, mag), type, stripHeight);
}

// Random 8-bit pixels, one plane per band.
inline MG2SourceImage randomImage(uint32_t width, uint32_t height, uint32_t bands, uint32_t seed) {
  std::mt19937 random(seed);
  MG2SourceImage image{width, height, std::vector<std::vector<double>>(bands), 255.0};
  for (auto &plane : image.planes) {
    plane.resize(size_t(width) * height);
    for (double &v : plane) v = double(random() % 256);
  }
  return image;
}

inline MG2EncodeOptions options(uint32_t levels, bool noDither = true, uint32_t dataType = 0) {
  MG2EncodeOptions o;
  o.levels = levels;
  o.layout.metadata = mg2Metadata(noDither, dataType);
  return o;
}

}  // namespace MG2Test
