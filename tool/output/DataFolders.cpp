#include "DataFolders.h"

#include <dlfcn.h>
#include <link.h>
#include <proj.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

void addFolder(const std::string &folder, const std::string &library, std::vector<DataFolder> &folders) {
  bool known = folder.empty();
  for (const DataFolder &added : folders) known = known || added.path == folder;
  if (!known) folders.push_back(DataFolder{folder, library});
}

// The folders of a list in PROJ's form, "a:b:c".
void addList(const std::string &text, const std::string &library, std::vector<DataFolder> &folders) {
  for (size_t start = 0;;) {
    const size_t colon = text.find(':', start);
    addFolder(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start), library, folders);
    if (colon == std::string::npos) return;
    start = colon + 1;
  }
}

void addEnvironmentList(const char *name, const std::string &library, std::vector<DataFolder> &folders) {
  const char *list = std::getenv(name);
  if (list != nullptr) addList(list, library, folders);
}

// The folder PROJ keeps what it downloads in and reads first, as PROJ 9 works it out: PROJ reads a set
// XDG_DATA_HOME even when it is empty, and takes HOME only where the user may write into it.
std::string projUserFolder() {
  const char *chosen = std::getenv("PROJ_USER_WRITABLE_DIRECTORY");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  if (const char *data = std::getenv("XDG_DATA_HOME")) return std::string(data) + "/proj";
  const char *home = std::getenv("HOME");
  if (home != nullptr && access(home, W_OK) == 0) return std::string(home) + "/.local/share/proj";
  return "/tmp/proj";
}

int findProj(struct dl_phdr_info *info, size_t, void *name) {
  const char *file = info->dlpi_name != nullptr ? std::strrchr(info->dlpi_name, '/') : nullptr;
  if (file == nullptr || std::strncmp(file + 1, "libproj.so", 10) != 0) return 0;
  *static_cast<std::string *>(name) = info->dlpi_name;
  return 1;
}

// PROJ's search path as PROJ gives it, when the process has loaded PROJ (GDAL does, for a coordinate-system
// text); empty when PROJ is not loaded.
std::string loadedProjSearchPath() {
  std::string name;
  dl_iterate_phdr(findProj, &name);
  void *library = name.empty() ? nullptr : dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return std::string();
  const auto info = reinterpret_cast<PJ_INFO (*)()>(dlsym(library, "proj_info"));
  const char *path = info != nullptr ? info().searchpath : nullptr;
  const std::string searchPath = path != nullptr ? path : "";
  dlclose(library);
  return searchPath;
}

}  // namespace

std::vector<DataFolder> dataFolders() {
  std::vector<DataFolder> folders;
  const char *gdal = std::getenv("GDAL_DATA");
  if (gdal != nullptr) addFolder(gdal, "GDAL", folders);
#ifdef VELIM_GDAL_DATA
  addFolder(VELIM_GDAL_DATA, "GDAL", folders);
#endif
  addFolder(projUserFolder(), "PROJ", folders);
  addEnvironmentList("PROJ_DATA", "PROJ", folders);
  addEnvironmentList("PROJ_LIB", "PROJ", folders);
#ifdef VELIM_PROJ_DATA
  addFolder(VELIM_PROJ_DATA, "PROJ", folders);
#endif
  addList(loadedProjSearchPath(), "PROJ", folders);
  return folders;
}

int settleDataFolderSettings() {
  for (const char *name : {"GDAL_DATA", "PROJ_DATA", "PROJ_LIB"}) {
    const char *value = std::getenv(name);
    if (value != nullptr && *value == '\0') unsetenv(name);
  }
#ifdef VELIM_GDAL_DATA
  if (setenv("GDAL_DATA", VELIM_GDAL_DATA, 0) != 0) return errno;
#endif
  return 0;
}
