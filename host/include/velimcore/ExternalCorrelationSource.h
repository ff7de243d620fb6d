// The host object inside an external correlation: a placement kept outside the image file (a world
// file, say) as its upper-left pixel corner and pixel size. It places the image only once it knows
// the image size: the frame gives it the size and tells it to apply it.
#pragma once

#include "velimcore/VelimApi.h"

namespace Velim {

class FormatCodecCorrelation;

class VELIM_API ExternalCorrelationSource {
 public:
  ExternalCorrelationSource();
  // Upper-left corner of the upper-left pixel and the pixel size, in world units.
  void setPlacement(double upperLeftX, double upperLeftY, double pixelWidth, double pixelHeight);
  void setImageSize(int rows, int columns);
  // Recomputes the owning correlation: insertion point (x, y - rows x pixel height, 0), resolution,
  // image size; valid when both sizes are above 0.
  void apply();

  // What the frames did, for tests.
  int getRows() const { return rows_; }
  int getColumns() const { return columns_; }
  int getApplyCount() const { return applyCount_; }

 private:
  friend class FormatCodecExternalCorrelation;
  FormatCodecCorrelation *owner_;
  double upperLeftX_, upperLeftY_, pixelWidth_, pixelHeight_;
  int rows_, columns_;
  int applyCount_;
};

}  // namespace Velim
