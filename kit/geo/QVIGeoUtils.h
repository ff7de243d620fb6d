// The kit's set-up checks for GDAL and its small WKT functions: validation, comparison, EPSG lookup,
// names, user input and indented printing. Every WKT handed out is a new array the caller frees with
// delete[].
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "QVMutex.h"
#include "QVStatus.h"

namespace Quovane {
namespace QVIGeoUtils {

QVMutex *getOgrMutex();

// QV_STATUS_GDAL_DATA_MISSING unless GDAL's GDAL_DATA option names an existing directory;
// QV_STATUS_OUT_OF_MEMORY when memory kept the directory from being looked at.
QVStatusCode checkGdalData();
// The GDAL_DATA check, then QV_STATUS_PROJ_LIBRARY_MISSING unless the PROJSO option names a file.
QVStatusCode checkProjLibrary();
QVStatusCode setGdalData(const char *path);
QVStatusCode setProjLibrary(const char *path);
// Sets PROJ_LIB in the process environment; non-zero when "PROJ_LIB=" and the path exceed 511 characters
// or the environment refuses it.
int setProjLibEnvironment(const char *path);

QVStatusCode validateWkt(const char *wkt);
// Validates, answers success whatever the outcome, and hands out the messages GDAL reported meanwhile.
QVStatusCode validateWktWithMessages(const char *wkt, char **messages);
bool isSameWkt(const char *first, const char *second);
// The EPSG code of the system when its root names one that describes the same system; -1 otherwise.
QVStatusCode wktToEpsgCode(const char *wkt, int32_t *code);
// The system's name, or its (angular for geographic, else linear) unit's name, cut to size - 1
// characters and terminated; nothing is written for size 0.
QVStatusCode getWktName(const char *wkt, char *buffer, size_t size);
QVStatusCode getWktUnitsName(const char *wkt, char *buffer, size_t size);
// A WKT from a coordinate-system definition text; files and network resources are not consulted.
QVStatusCode userInputToWkt(const char *text, char **wkt);
// Writes the WKT to the C stream, one bracketed group a line, indented by depth.
QVStatusCode printWkt(const char *wkt, FILE *file);

}  // namespace QVIGeoUtils
}  // namespace Quovane
