// The client of a file plane store: owns the plane reader (and through it a stream of its own), which it
// opens and closes around each decode step.
#pragma once

#include <memory>

#include "mg3/planes/MG3FilePlaneStore.h"
#include "mg3/planes/MG3PlaneReader.h"
#include "mg3/planes/MG3PlaneStoreClient.h"

namespace Quovane {

class MG3FilePlaneStoreClient : public MG3PlaneStoreClient {
 public:
  // The store is borrowed; the reader is owned from here on.
  MG3FilePlaneStoreClient(MG3FilePlaneStore *store, MG3PlaneReader *reader);

  QVStatusCode readSubblockPlanes(uint8_t subband, uint32_t subblock, MG3PlaneDesc *records) override;
  // From the store's MSP table, without reading the file.
  bool hasPlanes(uint8_t subband, uint32_t first, uint32_t last) override;
  // Opens the reader's stream when it is closed.
  QVStatusCode openStream() { return reader_->openStream(); }
  // Closes it unless it stays open between uses.
  QVStatusCode closeStream() { return reader_->closeStream(); }

 private:
  MG3FilePlaneStore *store_;
  std::unique_ptr<MG3PlaneReader> reader_;
};

}  // namespace Quovane
