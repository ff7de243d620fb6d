#include "LoadedPlugin.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "CallWatch.h"
#include "ErrorText.h"
#include "FileAccess.h"
#include "FolderListing.h"
#include "LibraryLoad.h"
#include "NameCause.h"
#include "PluginFolder.h"
#include "Utf16Length.h"

namespace {
// newFormatCodec() under this platform's decorated name.
const char newFormatCodecExport[] = "_Z14newFormatCodecv";
const std::string pluginSuffix = "codec.so";
// The plug-ins load no resource library whose path, in UTF-16 units, is longer.
const size_t longestResourcePath = 259;

bool endsWith(const std::string &text, const std::string &end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string folderProblem(const std::string &folder) {
  std::error_code failure;
  const std::filesystem::file_status status = std::filesystem::status(folder, failure);
  if (status.type() == std::filesystem::file_type::not_found) return "the plug-in folder " + folder + " does not exist";
  if (failure) return "cannot read the plug-in folder " + folder + ": " + failure.message();
  if (status.type() != std::filesystem::file_type::directory)
    return "the plug-in folder " + folder + " is not a folder";
  return std::string();
}
}  // namespace

std::vector<std::string> LoadedPlugin::findIn(const std::string &folder, std::string *problem) {
  std::vector<std::string> paths;
  std::string reason = folder.empty() ? "velim's own folder, which holds its plug-ins, cannot be found (" +
                                            toolFolderProblem() + "): name their folder with --plugin-dir"
                                      : folderProblem(folder);
  std::vector<std::string> names;
  int error = 0;
  if (reason.empty() && !listFolder(folder, names, error))
    reason = "cannot read the plug-in folder " + folder + ": " + Posix::errorText(error);
  // Every name of a plug-in, whatever it is: one that is no regular file is said when it is loaded.
  if (reason.empty())
    for (const std::string &name : names)
      if (endsWith(name, pluginSuffix)) paths.push_back((std::filesystem::path(folder) / name).string());
  if (reason.empty() && paths.empty())
    reason = "the plug-in folder " + folder + " holds no plug-in (*" + pluginSuffix + ")";
  if (problem) *problem = reason;
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::unique_ptr<LoadedPlugin> LoadedPlugin::load(const std::string &path, std::string &error, bool *ranOut) {
  // The loader would wait on a FIFO for a writer, and reads a device or folder as no library.
  const std::string kind = notRegularReason(path);
  if (!kind.empty()) {
    error = path + ": " + kind;
    return nullptr;
  }
  Posix::LoadFailure failure;
  void *library = Posix::loadLibrary(path.c_str(), RTLD_NOW | RTLD_LOCAL, failure);
  if (library == nullptr) {
    error = failure.message ? failure.message : "cannot load " + path;
    // As the kit words a library of its own that does not fit in the memory left.
    if (failure.outOfMemory) error = "out of memory: " + error;
    if (ranOut) *ranOut = failure.outOfMemory;
    return nullptr;
  }
  std::unique_ptr<LoadedPlugin> plugin;
  try {
    plugin.reset(new LoadedPlugin(library, path));
  } catch (...) {
    dlclose(library);
    throw;
  }
  auto newFormatCodec = reinterpret_cast<Velim::ImageFormatCodec *(*)()>(dlsym(library, newFormatCodecExport));
  if (newFormatCodec == nullptr) {
    error = path + " has no newFormatCodec";
    if (ranOut) *ranOut = false;
    return nullptr;
  }
  const CallWatch making;
  plugin->codec_ = newFormatCodec();
  plugin->codecRanOut_ = making.ranOut();
  return plugin;
}

LoadedPlugin::LoadedPlugin(void *library, std::string path)
    : library_(library), path_(std::move(path)), fileName_(std::filesystem::path(path_).filename().string()) {}

LoadedPlugin::~LoadedPlugin() {
  delete codec_;
  dlclose(library_);
}

// A plug-in looks for "<its own path without extension>enu.dll" when no registry value names another
// language, and makes no codec without it.
std::string LoadedPlugin::noCodecReason() const {
  if (codecRanOut_) return fileName_ + " makes no codec: out of memory";
  const std::string stem = fileName_.substr(0, fileName_.rfind('.'));
  const std::string name = stem + "enu.dll";
  const std::string library = path_.substr(0, path_.rfind('.')) + "enu.dll";
  const std::string prefix = fileName_ + " makes no codec: its language resource library ";
  std::error_code failure;
  if (!std::filesystem::exists(library, failure)) return prefix + "(" + name + " for English) is missing beside it";
  const std::string cause = pluginFolderCause(std::filesystem::path(path_).parent_path().string());
  if (!cause.empty()) return prefix + name + " is beside it, but " + cause;
  const size_t length = utf16Length(library);
  if (length > longestResourcePath)
    return prefix + name + " is beside it, but its path has " + std::to_string(length) +
           " characters where the plug-ins take at most " + std::to_string(longestResourcePath) +
           "; move them to a shorter folder";
  const std::string kind = notRegularReason(library);
  if (!kind.empty()) return prefix + name + " is beside it, but " + kind;
  return prefix + name + " is beside it but does not load";
}
