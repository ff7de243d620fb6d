// The folders whose files GDAL and PROJ read while the kit makes coordinate-system texts, and the
// environment that names them. GDAL's: GDAL_DATA, and the one GDAL was built with. PROJ's: the folders
// PROJ works out from the environment before the process has loaded it (as PROJ 9 does, which a test
// holds to PROJ's own answer: its user folder from PROJ_USER_WRITABLE_DIRECTORY, XDG_DATA_HOME or
// HOME, the folders PROJ_DATA and PROJ_LIB name, the one it was installed with), and, once the process
// has loaded PROJ, its search path as PROJ gives it. PROJ is not loaded for the question: its start-up
// would cost every command that never needs it, and an allocation that fails inside it ends the process.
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
// built with when the environment names none. Called once, before anything that reads them is loaded;
// 0, or the errno of a setting that could not be made.
int settleDataFolderSettings();
