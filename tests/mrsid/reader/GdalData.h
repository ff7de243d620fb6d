// Points the kit at GDAL's data before a test program's tests run, so that images named in a coordinate
// system by an EPSG code get their coordinate-system text (WKT).
#pragma once

#include <gtest/gtest.h>

#include "QVIGeoUtils.h"
#include "cpl_conv.h"

namespace readertest {

class GdalData : public ::testing::Environment {
 public:
  void SetUp() override {
    const char *file = CPLFindFile("gdal", "gdalvrt.xsd");
    Quovane::QVIGeoUtils::setGdalData(file != nullptr ? CPLGetPath(file) : "/usr/share/gdal");
  }
};
inline const ::testing::Environment *const gdalData = ::testing::AddGlobalTestEnvironment(new GdalData);

}  // namespace readertest
