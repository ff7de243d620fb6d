// The image source of a file container: opens the container's stream around its initialisation.
#pragma once

#include "mg3/container/MG3FileSimpleContainer.h"
#include "mg3/container/MG3ImageSource.h"

namespace Quovane {

class MG3FileSimpleImageSource : public MG3ImageSource {
 public:
  MG3FileSimpleImageSource(MG3FileSimpleContainer *container, uint32_t imageIndex)
      : MG3ImageSource(container, imageIndex), fileContainer_(container) {}
  ~MG3FileSimpleImageSource() override {}

  // A failure to open the stream is returned at once; otherwise the first failure of the
  // initialisation and the closing.
  QVStatusCode initialize() override;

  MG3FileSimpleContainer *getFileContainer() const { return fileContainer_; }

 private:
  MG3FileSimpleContainer *fileContainer_;
};

}  // namespace Quovane
