// For the coordinate-system tests: GDAL_DATA set to GDAL's own data folder before any test runs, as
// the kit requires, found through GDAL's compiled-in search path.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "QVIGeoUtils.h"
#include "cpl_conv.h"

inline std::string gdalDataDirectory() {
  const char *file = CPLFindFile("gdal", "gdalvrt.xsd");
  return file != nullptr ? CPLGetPath(file) : "/usr/share/gdal";
}

class GdalDataEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { Quovane::QVIGeoUtils::setGdalData(gdalDataDirectory().c_str()); }
};

inline const ::testing::Environment *const gdalDataEnvironment =
    ::testing::AddGlobalTestEnvironment(new GdalDataEnvironment);
