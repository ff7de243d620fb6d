// What the MrSID reader tests share: files written into a temporary folder, readers opened over them
// and scenes decoded into pixel-interleaved bytes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MrSIDImageReader.h"
#include "MrSIDSamples.h"
#include "QVFilePath.h"
#include "QVIPixel.h"
#include "QVIRasterBuffer.h"
#include "QVIRef.h"
#include "QVIScene.h"
#include "TempFolder.h"

namespace readertest {

using namespace Quovane;
using Bytes = std::vector<uint8_t>;

inline std::string writeFile(const TempFolder &folder, const std::string &name, const Bytes &bytes) {
  const std::string path = folder.file(name);
  EXPECT_TRUE(sidsamples::writeFile(path, bytes));
  return path;
}

// A reader over the file as the adapter opens it; `status` says how initialize went.
struct OpenedReader {
  explicit OpenedReader(const std::string &path, bool useWorldFile = false, int32_t memoryUsage = 1) {
    reader.adopt(MrSIDImageReader::create());
    status = reader->initialize(QVFilePath(path.c_str()), useWorldFile, memoryUsage, 3);
  }
  QVIRef<MrSIDImageReader> reader;
  QVStatusCode status = QV_STATUS_FAILURE;
};

struct Decoded {
  QVStatusCode status = QV_STATUS_FAILURE;
  int32_t width = 0, height = 0;
  Bytes pixels;  // pixel-interleaved samples in the image's own type
  bool operator==(const Decoded &o) const {
    return status == o.status && width == o.width && height == o.height && pixels == o.pixels;
  }
};

inline Decoded decodeScene(QVIImageStage &stage, const QVIScene &scene) {
  Decoded out;
  out.width = scene.getNumCols();
  out.height = scene.getNumRows();
  const QVIPixel &pixel = *stage.getPixelProps();
  QVIRasterBuffer buffer(pixel, uint32_t(out.width), uint32_t(out.height), nullptr);
  out.status = stage.readScene(scene, buffer);
  out.pixels.resize(size_t(pixel.getNumBytes()) * size_t(out.width) * size_t(out.height));
  void *destination = out.pixels.data();
  if (out.status == QV_STATUS_SUCCESS) out.status = buffer.exportPixelInterleaved(destination);
  return out;
}

// The whole image at 1 / 2^level.
inline Decoded decodeLevel(QVIImageStage &stage, int level) {
  const double mag = std::ldexp(1.0, -level);
  int32_t width = 0, height = 0;
  EXPECT_EQ(stage.getSizeAtMagnification(mag, width, height), QV_STATUS_SUCCESS);
  return decodeScene(stage, QVIScene(0, 0, width, height, mag));
}

}  // namespace readertest
