// The plane source of an image in a file container: picks the memory model, builds the file plane
// store with one scan of the planeset, and makes each decoder's client over a stream of its own.
#pragma once

#include <memory>

#include "mg3/container/MG3FileSimpleImageSource.h"
#include "mg3/planes/MG3FilePlaneReader.h"
#include "mg3/planes/MG3FilePlaneStore.h"
#include "mg3/planes/MG3FilePlaneStoreClient.h"
#include "mg3/planes/MG3MemoryModel.h"
#include "mg3/planes/MG3PlaneSource.h"

namespace Quovane {

class MG3FileSimplePlaneSource : public MG3PlaneSource {
 public:
  // The image source (initialised) is borrowed and outlives the plane source.
  MG3FileSimplePlaneSource(MG3FileSimpleImageSource *imageSource, MG3MemoryModel model)
      : MG3PlaneSource(imageSource), fileImageSource_(imageSource), model_(model) {}
  ~MG3FileSimplePlaneSource() override;

  // QV_STATUS_MG3_INVALID_STATE without a Planeset packet, QV_STATUS_MG3_STREAM_UNAVAILABLE when the
  // container's stream cannot be cloned, QV_STATUS_MG3_UNSUPPORTED_PLANE_READER for a planeset layout
  // without a reader, QV_STATUS_MG3_OUT_OF_MEMORY when out of memory; the scan's statuses pass through.
  QVStatusCode initialize() override;
  // Over a new clone of the container's stream; stream buffers when MG3_USE_STREAM_BUFFERS is set.
  MG3FilePlaneStoreClient *createPlaneStoreClient() override;

  MG3FileSimpleContainer *getContainer() const { return fileImageSource_->getFileContainer(); }
  // The model the store was built with, once initialised.
  MG3MemoryModel getMemoryModel() const { return model_; }
  // Where a failed initialize's scan of the planes met the end of the file; nothing when it did not.
  const MG3Shortfall &getShortfall() const { return shortfall_; }

 private:
  QVStatusCode buildStore();
  // A reader over a new clone of the container's stream, owning it; null (no clone kept) on failure.
  MG3FilePlaneReader *createReader(bool useStreamBuffers, QVStatusCode &status);

  MG3FileSimpleImageSource *fileImageSource_;
  MG3MemoryModel model_;
  std::unique_ptr<MG3FilePlaneStore> store_;
  MG3Shortfall shortfall_;
};

}  // namespace Quovane
