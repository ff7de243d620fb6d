// Binds one image of an MG3 container to the decoder: loads the image's information and properties
// record once, and answers the presented size at each level and the mapping of rectangles into it. The
// presented image is the crop region when the Header packet sets one, else the whole stored image.
#pragma once

#include <memory>

#include "mg3/container/MG3Container.h"
#include "mg3/container/MG3HeaderPacket.h"
#include "mg3/container/MG3ImageProperties.h"

namespace Quovane {

class MG3ImageSource {
 public:
  // The container is borrowed and outlives the source.
  MG3ImageSource(MG3Container *container, uint32_t imageIndex);
  virtual ~MG3ImageSource();
  MG3ImageSource(const MG3ImageSource &) = delete;
  MG3ImageSource &operator=(const MG3ImageSource &) = delete;

  // Once only (QV_STATUS_MG3_INVALID_STATE the second time); QV_STATUS_MG3_INVALID_STATE when the file
  // holds no single Header packet for the image. A QVUtilException thrown while the image loads answers
  // the status it carries, a failure of the runtime's allocator QV_STATUS_MG3_OUT_OF_MEMORY.
  virtual QVStatusCode initialize();
  // The rectangle at that level relative to the presented region there.
  virtual QVStatusCode mapRegion(const MG3Rect &in, int32_t level, MG3Rect &out) const;
  virtual QVStatusCode getSizeAtLevel(int32_t level, uint32_t &width, uint32_t &height) const;

  // The image's levels, less the crop level when a crop region is set.
  uint8_t getNumLevels() const;
  bool hasCropRegion() const { return info_ && info_->isCropSet(); }

  MG3Container *getContainer() const { return container_; }
  uint32_t getImageIndex() const { return imageIndex_; }
  // Null before a successful initialize.
  const MG3ImageInfo *getImageInfo() const { return info_.get(); }
  const MG3ImageProperties *getProperties() const { return properties_.get(); }
  const MG3HeaderPacket *getHeaderPacket() const { return header_; }
  uint32_t getPresentedWidth() const { return presentedWidth_; }
  uint32_t getPresentedHeight() const { return presentedHeight_; }

 private:
  QVStatusCode load();

  MG3Container *container_;
  bool initialized_;
  uint32_t imageIndex_;
  std::unique_ptr<MG3ImageInfo> info_;
  const MG3HeaderPacket *header_;
  std::unique_ptr<MG3ImageProperties> properties_;
  uint32_t presentedWidth_, presentedHeight_;
};

}  // namespace Quovane
