/*
 * Scans the planeset once to build a plane store, then makes clients that share this store while
 * each reads through its own clone of the container's stream. The store is built as the last step
 * of initialize, so no client can be had before that step is reached. Both paths get their reader
 * from createReader, which answers failure with null and a status.
 */
#include "mg3/decode/MG3FileSimplePlaneSource.h"

#include <new>

#include "mg3/decode/MG3MemoryModelChoice.h"
#include "mg3/planes/MG3PlaneReaderFactory.h"

namespace Quovane {

MG3FileSimplePlaneSource::~MG3FileSimplePlaneSource() {}

QVStatusCode MG3FileSimplePlaneSource::initialize() {
  MG3FileSimpleContainer *container = getContainer();
  QVStatusCode status = container->openStream();
  if (status != QV_STATUS_SUCCESS) return status;
  status = MG3PlaneSource::initialize();
  // The stream is closed even after the base failed, and the base's failure is then the one
  // reported. A failed close alone also stops here, before any store is built.
  const QVStatusCode closed = container->closeStream();
  if (status != QV_STATUS_SUCCESS) return status;
  if (closed != QV_STATUS_SUCCESS) return closed;
  return buildStore();
}

MG3FilePlaneReader *MG3FileSimplePlaneSource::createReader(bool useStreamBuffers, QVStatusCode &status) {
  std::unique_ptr<QVIOStreamInf> clone(getContainer()->cloneStream());
  if (!clone) {
    status = QV_STATUS_MG3_STREAM_UNAVAILABLE;
    return nullptr;
  }
  MG3FilePlaneReader *reader =
      createPlaneReader(*getImageInfo(), *getPlanesetPacket(), clone.get(), getImageInfo()->hasPlaneValues(),
                        getContainer()->keepsOpen(), useStreamBuffers);
  // A null reader carries no reason, so the layout decides: one of the three with a reader means
  // memory ran out.
  if (!reader) {
    const int32_t layout = getPlanesetPacket()->getLayout();
    const bool hasReader = layout == MG3PlanesetPacket::kInterleaved || layout == MG3PlanesetPacket::kDataFirst ||
                           layout == MG3PlanesetPacket::kRasterBlock;
    status = hasReader ? QV_STATUS_MG3_OUT_OF_MEMORY : QV_STATUS_MG3_UNSUPPORTED_PLANE_READER;
    return nullptr;
  }
  // The reader owns the clone from here on; the early returns above still free it.
  clone.release();
  status = QV_STATUS_SUCCESS;
  return reader;
}

QVStatusCode MG3FileSimplePlaneSource::buildStore() {
  QVStatusCode status;
  std::unique_ptr<MG3FilePlaneReader> reader(createReader(false, status));
  if (!reader) return status;
  // The request is replaced by the resolved model, which getMemoryModel then answers.
  status = mg3ResolveMemoryModel(model_, *getImageInfo(), *getPlanesetPacket(), model_);
  if (status != QV_STATUS_SUCCESS) return status;
  store_.reset(new (std::nothrow) MG3FilePlaneStore(*getImageInfo(), model_));
  if (!store_) return QV_STATUS_MG3_OUT_OF_MEMORY;
  status = store_->initialize(*reader);
  // Kept now because the reader goes when this method returns.
  if (status != QV_STATUS_SUCCESS) shortfall_ = reader->getShortfall();
  return status;
}

MG3FilePlaneStoreClient *MG3FileSimplePlaneSource::createPlaneStoreClient() {
  if (!store_) return nullptr;
  QVStatusCode status;
  std::unique_ptr<MG3FilePlaneReader> reader(createReader(mg3UseStreamBuffers(), status));
  // The decoder tool takes a missing client for a stream it cannot have: memory is its guard's to answer.
  if (!reader && status == QV_STATUS_MG3_OUT_OF_MEMORY) throw std::bad_alloc();
  if (!reader) return nullptr;
  // The reader is released only after this succeeds, so a throwing new still frees it.
  MG3FilePlaneStoreClient *client = new MG3FilePlaneStoreClient(store_.get(), reader.get());
  reader.release();
  return client;
}

}  // namespace Quovane
