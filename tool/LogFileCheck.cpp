#include "LogFileCheck.h"

#include <cstdlib>

#include "PluginFolder.h"
#include "ProtectedFiles.h"

std::string logFileProblem(const CommandLine &line) {
  const char *log = std::getenv("CPL_LOG");
  if (log == nullptr || *log == '\0') return std::string();
  ProtectedFiles files;
  for (const std::string &file : line.arguments) files.addRead(file);
  files.addRegistry();
  files.addDataFolders();
  files.addLoaded(pluginFolder(line));
  return files.logRefusal(log);
}
