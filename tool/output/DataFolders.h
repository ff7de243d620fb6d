// The folders whose files GDAL and PROJ read while the kit makes coordinate-system texts: GDAL's
// (GDAL_DATA, and the one velim was built with) and PROJ's (those PROJ_DATA and PROJ_LIB name, the one
// PROJ was installed with, and, once the process has loaded PROJ, its search path as PROJ gives it).
#pragma once

#include <string>
#include <vector>

struct DataFolder {
  std::string path;
  // "GDAL" or "PROJ".
  std::string library;
};

// Each folder once, as named; folders that do not exist are left out by the caller's checks.
std::vector<DataFolder> dataFolders();

// Reads an empty GDAL_DATA, PROJ_DATA or PROJ_LIB as none, and lets GDAL_DATA name the folder GDAL was
// built with when the environment names none. Called once, before anything that reads them is loaded.
void settleDataFolderSettings();
