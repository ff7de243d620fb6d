// The geo-correlation of a frame (identifier 7): where the image lies in the world. The insertion
// point is the outer lower-left corner. A default-constructed correlation is invalid.
#pragma once

#include "velimcore/FormatCodecPropertyInterface.h"
#include "velimcore/Point3d.h"
#include "velimcore/Vector2d.h"

namespace Velim {

// Resolution units the host knows.
enum ResolutionUnits { UnitsUnknown = 0, UnitsMeters = 4 };

class VELIM_API FormatCodecCorrelation : public FormatCodecPropertyInterface {
 public:
  FormatCodecCorrelation();
  ~FormatCodecCorrelation() override;
  FormatCodecPropertyInterface *clone() const override;

  const Point3d &getInsertionPoint() const { return insertionPoint_; }
  void setInsertionPoint(const Point3d &point) { insertionPoint_ = point; }
  // Defaults to (1, 1).
  const Vector2d &getScale() const { return scale_; }
  void setScale(const Vector2d &scale) { scale_ = scale; }
  double getRotation() const { return rotation_; }
  void setRotation(double rotation) { rotation_ = rotation; }
  // World units per pixel along x and y.
  const Vector2d &getResolution() const { return resolution_; }
  void setResolution(const Vector2d &resolution) { resolution_ = resolution; }
  int getResolutionUnits() const { return units_; }
  void setResolutionUnits(int units) { units_ = units; }
  int getImageWidth() const { return width_; }
  int getImageHeight() const { return height_; }
  void setImageSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  // The horizontal EPSG code, present only once set.
  bool hasHorizontalEPSG() const { return epsgPresent_; }
  int getHorizontalEPSG() const { return epsg_; }
  void setHorizontalEPSG(int code) {
    epsg_ = code;
    epsgPresent_ = true;
  }
  bool isValid() const { return valid_; }
  void setValid(bool valid) { valid_ = valid; }

  // The host's answers: no description. Codecs that describe their coordinate system override both.
  virtual bool hasCoordinateSystemDescription() const;
  virtual bool getCoordinateSystemDescription(StringBuffer &out) const;

 private:
  Point3d insertionPoint_;
  Vector2d scale_;
  double rotation_;
  Vector2d resolution_;
  int units_;
  int width_, height_;
  int epsg_;
  bool epsgPresent_;
  bool valid_;
};

}  // namespace Velim
