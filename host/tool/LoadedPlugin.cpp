/*
 * Finds codec plug-ins in a folder and loads them, pairing each library handle with the codec its
 * factory function made, so that both are released together.
 */
#include "LoadedPlugin.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

namespace {
// newFormatCodec() under this platform's decorated name.
const char newFormatCodecExport[] = "_Z14newFormatCodecv";
const std::string pluginSuffix = "codec.so";

bool endsWith(const std::string &text, const std::string &end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

std::vector<std::string> LoadedPlugin::findIn(const std::string &folder) {
  std::vector<std::string> paths;
  std::error_code failure;
  // With the error_code overload a missing folder gives an empty list instead of an exception.
  // Directory order is unspecified, hence the sort below.
  for (const auto &entry : std::filesystem::directory_iterator(folder, failure)) {
    std::string name = entry.path().filename().string();
    if (endsWith(name, pluginSuffix) && entry.is_regular_file(failure)) paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::unique_ptr<LoadedPlugin> LoadedPlugin::load(const std::string &path, std::string &error) {
  // RTLD_NOW makes unresolved symbols fail here and not in a later call; RTLD_LOCAL keeps the
  // plug-ins' equally named exports apart.
  void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char *reason = dlerror();
    error = reason ? reason : "cannot load " + path;
    return nullptr;
  }
  auto newFormatCodec = reinterpret_cast<Velim::ImageFormatCodec *(*)()>(dlsym(library, newFormatCodecExport));
  if (newFormatCodec == nullptr) {
    error = path + " has no newFormatCodec";
    dlclose(library);
    return nullptr;
  }
  std::string fileName = std::filesystem::path(path).filename().string();
  return std::unique_ptr<LoadedPlugin>(new LoadedPlugin(library, fileName, newFormatCodec()));
}

LoadedPlugin::LoadedPlugin(void *library, std::string fileName, Velim::ImageFormatCodec *codec)
    : library_(library), fileName_(std::move(fileName)), codec_(codec) {}

LoadedPlugin::~LoadedPlugin() {
  // The codec's destructor is code inside the library, so it must run before dlclose. A null codec
  // is harmless to delete.
  delete codec_;
  dlclose(library_);
}
