#include "QVGdalSettings.h"

#include <proj.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "ErrorText.h"
#include "QVGdalMessages.h"
#include "QVIGeoUtils.h"
#include "cpl_conv.h"

namespace Quovane {

namespace {

std::string gdalDataProblem() {
  const QVStatusCode status = QVIGeoUtils::checkGdalData();
  // A folder that memory kept from being looked at is no problem of the setting: the translation fails.
  if (status == QV_STATUS_SUCCESS || status == QV_STATUS_OUT_OF_MEMORY) return std::string();
  const char *path = CPLGetConfigOption("GDAL_DATA", nullptr);
  if (path == nullptr || *path == '\0') return "GDAL_DATA is not set";
  const std::string named = std::string("GDAL_DATA names ") + path;
  struct stat info;
  if (stat(path, &info) == 0) return named + ", which is not a folder";
  return named + (errno == ENOENT ? ", which does not exist"
                                  : ", which cannot be looked at (" + std::string(Posix::errorText(errno)) + ")");
}

// PROJ reads PROJ_DATA where it is set, even empty, and PROJ_LIB only where it is not.
std::string projDatabaseProblem() {
  PJ_CONTEXT *context = proj_context_create();
  if (context == nullptr) return std::string();
  // PROJ's words stay off stderr, and tell a database that memory kept from opening: no problem of the
  // settings.
  QVGdalMessages messages;
  QVGdalMessages::forgetMemory();
  proj_log_func(context, &messages, QVGdalMessages::fromProj);
  const bool found = proj_context_get_database_path(context) != nullptr;
  proj_context_destroy(context);
  if (found || QVGdalMessages::toldOfMemory()) return std::string();
  const char *data = std::getenv("PROJ_DATA"), *lib = std::getenv("PROJ_LIB");
  if (data != nullptr && *data != '\0')
    return std::string("PROJ_DATA names ") + data + ", where PROJ finds no proj.db it can open";
  if (data == nullptr && lib != nullptr && *lib != '\0')
    return std::string("PROJ_LIB names ") + lib + ", where PROJ finds no proj.db it can open";
  return "PROJ finds no proj.db it can open in the folders it was installed with";
}

bool sayProblems() {
  try {
    std::string problem = gdalDataProblem();
    if (problem.empty()) problem = projDatabaseProblem();
    if (!problem.empty())
      std::fprintf(stderr, "%s: %s: images get no coordinate-system text (WKT)\n", program_invocation_short_name,
                   problem.c_str());
  } catch (const std::bad_alloc &) {
    // The translation that follows meets the same problem, and fails in its own words.
  }
  return true;
}

}  // namespace

void QVGdalSettings::sayProblemsOnce() {
  static const bool said = sayProblems();
  (void)said;
}

}  // namespace Quovane
