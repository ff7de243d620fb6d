#include "PluginFolder.h"

#include <unistd.h>

#include <filesystem>

namespace {

std::string toolFolder() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  return std::filesystem::path(std::string(path, static_cast<size_t>(length))).parent_path().string();
}

}  // namespace

std::string pluginFolder(const CommandLine &line) {
  return line.has("plugin-dir") ? line.option("plugin-dir") : toolFolder();
}
