/*
 * Looks at CPL_LOG only when the first argument is a file that may load GDAL.
 */
#include "LogFileCheck.h"

#include <cstdlib>

#include "GdalLoading.h"
#include "PluginFolder.h"
#include "ProtectedFiles.h"

std::string logFileProblem(const CommandLine &line) {
  const char *log = std::getenv("CPL_LOG");
  if (log == nullptr || *log == '\0' || line.arguments.empty() || !mayLoadGdal(line.arguments.front()))
    return std::string();
  ProtectedFiles files;
  // Every argument is registered, not just the first, so the log is checked against each.
  for (const std::string &file : line.arguments) files.addRead(file);
  files.addEnvironment(pluginFolder(line));
  return files.logRefusal(log);
}
