/*
 * Keeps a shared library open for the life of one object; addresses from symbol() must not be used
 * once it is destroyed.
 */
#include "PluginLibrary.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

PluginLibrary::PluginLibrary(const std::string &path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) {
    const char *message = dlerror();
    error_ = message ? message : "cannot load " + path;
  }
}

PluginLibrary::~PluginLibrary() {
  if (handle_) dlclose(handle_);
}

void *PluginLibrary::symbol(const char *name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

std::string deliverableFolder() {
  if (const char *bin = std::getenv("VELIM_BIN_DIR")) return bin;
  std::error_code ignored;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ignored);
  // Two steps up from the program: /build/tests/run gives /build/bin.
  return (self.parent_path().parent_path() / "bin").string();
}
