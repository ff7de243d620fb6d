/*
 * Stores an image's placement and size, and writes them into the owning correlation only when
 * apply runs, so the setters must come first.
 */
#include "velimcore/ExternalCorrelationSource.h"

#include "velimcore/FormatCodecCorrelation.h"

namespace Velim {

ExternalCorrelationSource::ExternalCorrelationSource()
    : owner_(nullptr),
      upperLeftX_(0),
      upperLeftY_(0),
      pixelWidth_(1),
      pixelHeight_(1),
      rows_(0),
      columns_(0),
      applyCount_(0) {}

void ExternalCorrelationSource::setPlacement(double upperLeftX, double upperLeftY, double pixelWidth,
                                             double pixelHeight) {
  upperLeftX_ = upperLeftX;
  upperLeftY_ = upperLeftY;
  pixelWidth_ = pixelWidth;
  pixelHeight_ = pixelHeight;
}

void ExternalCorrelationSource::setImageSize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
}

void ExternalCorrelationSource::apply() {
  // Counts calls even when there is no owner to write to.
  ++applyCount_;
  if (owner_ == nullptr) return;
  // Moves y from the top edge to the bottom one: y 100 with 10 rows of height 2 gives 80.
  owner_->setInsertionPoint(Point3d(upperLeftX_, upperLeftY_ - rows_ * pixelHeight_, 0));
  owner_->setResolution(Vector2d(pixelWidth_, pixelHeight_));
  // Columns go first here, the reverse of this class's own setImageSize.
  owner_->setImageSize(columns_, rows_);
  owner_->setValid(rows_ > 0 && columns_ > 0);
}

}  // namespace Velim
