/*
 * Turns a scene's fractional edges into whole pixel numbers. Each edge is computed in double,
 * rounded by one shared rule and only then narrowed to 32 bits, which keeps corners and counts
 * consistent unless a value saturates. The integer right and bottom corners name the last pixel
 * inside, while the double ones give the edge just past it.
 */
#include "QVIScene.h"

#include <algorithm>
#include <cmath>

#include "QVMath.h"

namespace Quovane {

namespace {

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
double wholePixel(double v) { return std::floor(v + 0.5); }

int32_t toInt(double v) { return QVMath::saturateToInt32(v); }

}  // namespace

int32_t QVIScene::getUpperLeftColInt() const { return toInt(wholePixel(col_)); }
int32_t QVIScene::getUpperLeftRowInt() const { return toInt(wholePixel(row_)); }
// Column 10.4 with width 5.2 ends at 15.6, which rounds to 16, so the last column is 15. An empty
// scene gives one less than its left column.
int32_t QVIScene::getUpperRightColInt() const { return toInt(wholePixel(col_ + width_) - 1); }
int32_t QVIScene::getUpperRightRowInt() const { return getUpperLeftRowInt(); }
int32_t QVIScene::getLowerLeftColInt() const { return getUpperLeftColInt(); }
int32_t QVIScene::getLowerLeftRowInt() const { return toInt(wholePixel(row_ + height_) - 1); }
int32_t QVIScene::getLowerRightColInt() const { return getUpperRightColInt(); }
int32_t QVIScene::getLowerRightRowInt() const { return getLowerLeftRowInt(); }
int32_t QVIScene::getCenterColInt() const { return toInt(wholePixel(col_ + width_ * 0.5) - 1); }
int32_t QVIScene::getCenterRowInt() const { return toInt(wholePixel(row_ + height_ * 0.5) - 1); }
// Subtracts rounded edges instead of rounding the width, so scenes that share an edge neither
// overlap nor leave a gap. Column 0.4 with width 1.2 covers 2 - 0 = 2 columns, though the width
// alone would round to 1.
int32_t QVIScene::getNumCols() const { return toInt(wholePixel(col_ + width_) - wholePixel(col_)); }
int32_t QVIScene::getNumRows() const { return toInt(wholePixel(row_ + height_) - wholePixel(row_)); }

int32_t QVIScene::getNumColsToCenter() const { return toInt(wholePixel(col_ + width_ * 0.5) - wholePixel(col_)); }

int32_t QVIScene::getNumRowsToCenter() const { return toInt(wholePixel(row_ + height_ * 0.5) - wholePixel(row_)); }

void QVIScene::getCorners(double &ulCol, double &ulRow, double &lrCol, double &lrRow) const {
  ulCol = col_;
  ulRow = row_;
  lrCol = col_ + width_;
  lrRow = row_ + height_;
}

void QVIScene::getCornersAndCenter(double &ulCol, double &ulRow, double &urCol, double &urRow, double &llCol,
                                   double &llRow, double &lrCol, double &lrRow, double &cCol, double &cRow) const {
  ulCol = getUpperLeftCol();
  ulRow = getUpperLeftRow();
  urCol = getUpperRightCol();
  urRow = getUpperRightRow();
  llCol = getLowerLeftCol();
  llRow = getLowerLeftRow();
  lrCol = getLowerRightCol();
  lrRow = getLowerRightRow();
  cCol = getCenterCol();
  cRow = getCenterRow();
}

void QVIScene::getCornersInt(int32_t &ulCol, int32_t &ulRow, int32_t &lrCol, int32_t &lrRow) const {
  ulCol = getUpperLeftColInt();
  ulRow = getUpperLeftRowInt();
  lrCol = getLowerRightColInt();
  lrRow = getLowerRightRowInt();
}

void QVIScene::getCornersAndCenterInt(int32_t &ulCol, int32_t &ulRow, int32_t &urCol, int32_t &urRow, int32_t &llCol,
                                      int32_t &llRow, int32_t &lrCol, int32_t &lrRow, int32_t &cCol,
                                      int32_t &cRow) const {
  ulCol = getUpperLeftColInt();
  ulRow = getUpperLeftRowInt();
  urCol = getUpperRightColInt();
  urRow = getUpperRightRowInt();
  llCol = getLowerLeftColInt();
  llRow = getLowerLeftRowInt();
  lrCol = getLowerRightColInt();
  lrRow = getLowerRightRowInt();
  cCol = getCenterColInt();
  cRow = getCenterRowInt();
}

QVIScene QVIScene::clip(double maxCols, double maxRows) const {
  const double col = std::max(col_, 0.0);
  const double row = std::max(row_, 0.0);
  // The left edge is already raised to 0, so the cut-off part leaves the width: column -5, width
  // 20 and maxCols 10 give min(10, 15) - 0 = 10. A scene wholly outside gets width 0, not a
  // negative one.
  const double width = std::max(std::min(maxCols, col_ + width_) - col, 0.0);
  const double height = std::max(std::min(maxRows, row_ + height_) - row, 0.0);
  return QVIScene(col, row, width, height, mag_);
}

}  // namespace Quovane
