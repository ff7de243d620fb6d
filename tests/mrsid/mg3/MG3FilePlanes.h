// An MG3 image's planes as a decoder reads them from its bytes in memory: the container, the image
// source and the file plane source (full memory model), for a decode base of a test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ScriptedStream.h"
#include "mg3/decode/MG3FileSimplePlaneSource.h"

namespace mg3test {

struct MG3FilePlanes {
  std::unique_ptr<ScriptedStream> stream;
  std::unique_ptr<Quovane::MG3FileSimpleContainer> container;
  std::unique_ptr<Quovane::MG3FileSimpleImageSource> source;
  std::unique_ptr<Quovane::MG3FileSimplePlaneSource> planes;

  explicit MG3FilePlanes(const std::vector<uint8_t> &file) {
    stream.reset(new ScriptedStream(file));
    container.reset(new Quovane::MG3FileSimpleContainer(stream.get(), true));
    EXPECT_EQ(container->open(), Quovane::QV_STATUS_SUCCESS);
    source.reset(new Quovane::MG3FileSimpleImageSource(container.get(), 0));
    EXPECT_EQ(source->initialize(), Quovane::QV_STATUS_SUCCESS);
    planes.reset(new Quovane::MG3FileSimplePlaneSource(source.get(), Quovane::MG3_MEMORY_MODEL_FULL));
    EXPECT_EQ(planes->initialize(), Quovane::QV_STATUS_SUCCESS);
  }
  const Quovane::MG3ImageInfo &info() const { return *planes->getImageInfo(); }
  // A new client of the planes with its stream open, for the caller to own.
  Quovane::MG3PlaneStoreClient *openClient() {
    Quovane::MG3FilePlaneStoreClient *file = planes->createPlaneStoreClient();
    EXPECT_EQ(file->openStream(), Quovane::QV_STATUS_SUCCESS);
    return file;
  }
};

}  // namespace mg3test
