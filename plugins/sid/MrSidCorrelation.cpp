#include "MrSidCorrelation.h"

#include <cmath>
#include <new>

#include "MrSidHostCall.h"
#include "MrSidPlacementUnits.h"
#include "MrSidReaderOf.h"
#include "MrSidStrings.h"
#include "QVIGeoCoord.h"
#include "ResourceStrings.h"

MrSidCorrelation::MrSidCorrelation(Quovane::QVIImage *reader) : reader_(reader) {
  setValid(false);
  const Quovane::QVIGeoCoord *geo = reader_->getGeoCoord();
  // A reader without any geo coordinate has no placement either.
  if (!geo || reader_->isDefaultGeoCoord()) return;
  // Without the coordinate-system text the units would be unknown where the file gives them.
  const Quovane::MrSIDImageReaderInterface *mrSid = mrSidReaderOf(*reader_);
  if (mrSid && mrSid->lostGeoTextToMemory()) throw std::bad_alloc();

  height_ = reader_->getHeight();
  width_ = reader_->getWidth();
  Velim::StringBuffer text;
  loadResourceString(kMrSidCorrelationName, text);
  setName(text);
  loadResourceString(kMrSidCorrelationDescription, text);
  setDescription(text);
  setUsage(1);

  const double xResolution = std::fabs(geo->getXRes());
  const double yResolution = std::fabs(geo->getYRes());
  setResolution(Velim::Vector2d(xResolution, yResolution));
  // The geo coordinate names the centre of the upper-left pixel; the host wants the outer corner of the
  // lower-left one.
  setInsertionPoint(
      Velim::Point3d(geo->getX() - xResolution * 0.5, geo->getY() - (double(height_) - 0.5) * yResolution, 0.0));
  setRotation(geo->getXRot());
  setImageSize(static_cast<int>(width_), static_cast<int>(height_));
  if (placedInMetres(geo->getWKT())) setResolutionUnits(Velim::UnitsMeters);
  setValid(true);
}

MrSidCorrelation::~MrSidCorrelation() = default;

// The host copies properties itself, so a failed copy answers null instead of throwing into it.
Velim::FormatCodecPropertyInterface *MrSidCorrelation::clone() const {
  return guardSidCall<Velim::FormatCodecPropertyInterface *>(nullptr, [&] { return new MrSidCorrelation(*this); });
}
