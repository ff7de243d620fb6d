// Counted factory of the numbered stages of one file; the mosaic asks it for each tile.
#pragma once

#include "QVIReferenceCountedObject.h"
#include "QVStatus.h"

#include <cstdint>

namespace Quovane {

class QVIImageStage;

class QVIImageStageManager : public QVIReferenceCountedObject {
 public:
  uint32_t getNumStages() const { return numStages_; }
  void setNumStages(uint32_t count) { numStages_ = count; }
  // A new stage for image index of the file, with one reference the caller owns;
  // QV_STATUS_OUT_OF_RANGE for an index not below the stage count.
  virtual QVStatusCode createStage(uint32_t index, QVIImageStage *&stage) = 0;

 private:
  uint32_t numStages_ = 0;
};

}  // namespace Quovane
