#include "PluginFolder.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ErrorText.h"
#include "Interrupted.h"

namespace {

const char selfLink[] = "/proc/self/exe";

struct ToolFolder {
  std::string path;
  std::string problem;
};

// The folder of the program as the system gives it. Nothing else names it without naming a folder of
// the caller's choice (argv[0] and the loader's names of the program may be relative to the current
// folder), so there is no second source.
ToolFolder findToolFolder() {
  char path[PATH_MAX + 1];
  const ssize_t length = Posix::retryInterrupted([&] { return readlink(selfLink, path, sizeof path); });
  const int error = length < 0 ? errno : static_cast<size_t>(length) >= sizeof path ? ENAMETOOLONG : 0;
  const std::string program(path, length > 0 && error == 0 ? static_cast<size_t>(length) : 0);
  if (error != 0 || program.empty() || program[0] != '/')
    return ToolFolder{std::string(),
                      std::string(selfLink) + " cannot be read: " + Posix::errorText(error != 0 ? error : ENOENT)};
  return ToolFolder{std::filesystem::path(program).parent_path().string(), std::string()};
}

const ToolFolder &toolFolder() {
  static const ToolFolder folder = findToolFolder();
  return folder;
}

}  // namespace

std::string pluginFolder(const CommandLine &line) {
  return line.has("plugin-dir") ? line.option("plugin-dir") : toolFolder().path;
}

std::string toolFolderProblem() { return toolFolder().problem; }
