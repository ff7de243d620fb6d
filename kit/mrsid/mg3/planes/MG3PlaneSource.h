// Binds one image to its Planeset packet: finds the packet and keeps a copy of the image information
// completed with the planeset's subblock order code and layout. A derived source makes the plane store
// and the clients of the image's decoders.
#pragma once

#include <memory>

#include "mg3/container/MG3ImageInfo.h"
#include "mg3/container/MG3ImageSource.h"
#include "mg3/container/MG3PlanesetPacket.h"
#include "mg3/planes/MG3PlaneStoreClient.h"

namespace Quovane {

class MG3PlaneSource {
 public:
  // The image source (initialised) is borrowed and outlives the plane source.
  explicit MG3PlaneSource(MG3ImageSource *imageSource) : imageSource_(imageSource) {}
  virtual ~MG3PlaneSource() = default;
  MG3PlaneSource(const MG3PlaneSource &) = delete;
  MG3PlaneSource &operator=(const MG3PlaneSource &) = delete;

  // QV_STATUS_MG3_INVALID_STATE when the container has no single Planeset packet for the image (or the
  // image source has no information); QV_STATUS_MG3_OUT_OF_MEMORY when the information cannot be copied.
  virtual QVStatusCode initialize();
  // A new client owned by the caller, or null.
  virtual MG3PlaneStoreClient *createPlaneStoreClient() = 0;

  MG3ImageSource *getImageSource() const { return imageSource_; }
  // Null before a successful initialize.
  const MG3ImageInfo *getImageInfo() const { return info_.get(); }
  const MG3PlanesetPacket *getPlanesetPacket() const { return planeset_; }

 private:
  MG3ImageSource *imageSource_;
  std::unique_ptr<MG3ImageInfo> info_;
  const MG3PlanesetPacket *planeset_ = nullptr;
};

}  // namespace Quovane
