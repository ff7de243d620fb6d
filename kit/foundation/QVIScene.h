// The part of an image that a read asks for: a rectangle in pixel units at one magnification
// (1 full resolution, 0.5 half size; -1 not set). A coordinate v falls on the whole pixel floor(v + 0.5).
#pragma once

#include <cstdint>

namespace Quovane {

class QVIScene {
 public:
  QVIScene(double col, double row, double width, double height, double mag)
      : col_(col), row_(row), width_(width), height_(height), mag_(mag) {}
  QVIScene() : QVIScene(0.0, 0.0, 0.0, 0.0, -1.0) {}

  bool operator==(const QVIScene &other) const {
    return col_ == other.col_ && row_ == other.row_ && width_ == other.width_ && height_ == other.height_ &&
           mag_ == other.mag_;
  }
  bool operator!=(const QVIScene &other) const { return !(*this == other); }

  double getMag() const { return mag_; }
  double getCol() const { return col_; }
  double getRow() const { return row_; }
  double getWidth() const { return width_; }
  double getHeight() const { return height_; }
  double getUpperLeftCol() const { return col_; }
  double getUpperLeftRow() const { return row_; }
  double getUpperRightCol() const { return col_ + width_; }
  double getUpperRightRow() const { return row_; }
  double getLowerLeftCol() const { return col_; }
  double getLowerLeftRow() const { return row_ + height_; }
  // The edge just past the last column and row.
  double getLowerRightCol() const { return col_ + width_; }
  double getLowerRightRow() const { return row_ + height_; }
  double getCenterCol() const { return col_ + width_ * 0.5; }
  double getCenterRow() const { return row_ + height_ * 0.5; }

  // Whole-pixel values; results beyond the signed 32-bit range saturate (NaN gives 0).
  int32_t getUpperLeftColInt() const;
  int32_t getUpperLeftRowInt() const;
  int32_t getUpperRightColInt() const;
  int32_t getUpperRightRowInt() const;
  int32_t getLowerLeftColInt() const;
  int32_t getLowerLeftRowInt() const;
  int32_t getLowerRightColInt() const;
  int32_t getLowerRightRowInt() const;
  int32_t getCenterColInt() const;
  int32_t getCenterRowInt() const;
  int32_t getNumCols() const;
  int32_t getNumRows() const;
  int32_t getNumColsToCenter() const;
  int32_t getNumRowsToCenter() const;

  void getCorners(double &ulCol, double &ulRow, double &lrCol, double &lrRow) const;
  void getCornersAndCenter(double &ulCol, double &ulRow, double &urCol, double &urRow, double &llCol, double &llRow,
                           double &lrCol, double &lrRow, double &cCol, double &cRow) const;
  void getCornersInt(int32_t &ulCol, int32_t &ulRow, int32_t &lrCol, int32_t &lrRow) const;
  void getCornersAndCenterInt(int32_t &ulCol, int32_t &ulRow, int32_t &urCol, int32_t &urRow, int32_t &llCol,
                              int32_t &llRow, int32_t &lrCol, int32_t &lrRow, int32_t &cCol, int32_t &cRow) const;

  // This scene cut to the image [0, maxCols) x [0, maxRows) at the same magnification.
  QVIScene clip(double maxCols, double maxRows) const;

 private:
  double col_;
  double row_;
  double width_;
  double height_;
  double mag_;
};

}  // namespace Quovane
