// The part of an image that a read asks for: a rectangle in pixel units at one magnification
// (1 full resolution, 0.5 half size; -1 not set). A coordinate v falls on the whole pixel floor(v + 0.5).
#pragma once

#include <cstdint>

namespace Quovane {

class QVIScene {
 public:
  QVIScene(double col, double row, double width, double height, double mag)
      : m_col(col), m_row(row), m_width(width), m_height(height), m_mag(mag) {}
  QVIScene() : QVIScene(0.0, 0.0, 0.0, 0.0, -1.0) {}

  bool operator==(const QVIScene &other) const {
    return m_col == other.m_col && m_row == other.m_row && m_width == other.m_width &&
           m_height == other.m_height && m_mag == other.m_mag;
  }
  bool operator!=(const QVIScene &other) const { return !(*this == other); }

  double getMag() const { return m_mag; }
  double getCol() const { return m_col; }
  double getRow() const { return m_row; }
  double getWidth() const { return m_width; }
  double getHeight() const { return m_height; }
  double getUpperLeftCol() const { return m_col; }
  double getUpperLeftRow() const { return m_row; }
  double getUpperRightCol() const { return m_col + m_width; }
  double getUpperRightRow() const { return m_row; }
  double getLowerLeftCol() const { return m_col; }
  double getLowerLeftRow() const { return m_row + m_height; }
  // The edge just past the last column and row.
  double getLowerRightCol() const { return m_col + m_width; }
  double getLowerRightRow() const { return m_row + m_height; }
  double getCenterCol() const { return m_col + m_width * 0.5; }
  double getCenterRow() const { return m_row + m_height * 0.5; }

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
  void getCornersAndCenter(double &ulCol, double &ulRow, double &urCol, double &urRow, double &llCol,
                           double &llRow, double &lrCol, double &lrRow, double &cCol, double &cRow) const;
  void getCornersInt(int32_t &ulCol, int32_t &ulRow, int32_t &lrCol, int32_t &lrRow) const;
  void getCornersAndCenterInt(int32_t &ulCol, int32_t &ulRow, int32_t &urCol, int32_t &urRow, int32_t &llCol,
                              int32_t &llRow, int32_t &lrCol, int32_t &lrRow, int32_t &cCol,
                              int32_t &cRow) const;

  // This scene cut to the image [0, maxCols) x [0, maxRows) at the same magnification.
  QVIScene clip(double maxCols, double maxRows) const;

 private:
  double m_col;
  double m_row;
  double m_width;
  double m_height;
  double m_mag;
};

}  // namespace Quovane
