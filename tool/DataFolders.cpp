#include "DataFolders.h"

#include <proj.h>

#include <cstdlib>

namespace {

void addFolder(const std::string &folder, const std::string &library, std::vector<DataFolder> &folders) {
  bool known = folder.empty();
  for (const DataFolder &added : folders) known = known || added.path == folder;
  if (!known) folders.push_back(DataFolder{folder, library});
}

// The folders of a list in PROJ's form, "a:b:c".
void addList(const char *list, const std::string &library, std::vector<DataFolder> &folders) {
  if (list == nullptr) return;
  const std::string text = list;
  for (size_t start = 0;;) {
    const size_t colon = text.find(':', start);
    addFolder(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start), library, folders);
    if (colon == std::string::npos) return;
    start = colon + 1;
  }
}

}  // namespace

std::vector<DataFolder> dataFolders() {
  std::vector<DataFolder> folders;
  const char *gdal = std::getenv("GDAL_DATA");
  if (gdal != nullptr) addFolder(gdal, "GDAL", folders);
#ifdef VELIM_GDAL_DATA
  addFolder(VELIM_GDAL_DATA, "GDAL", folders);
#endif
  addList(std::getenv("PROJ_DATA"), "PROJ", folders);
  addList(std::getenv("PROJ_LIB"), "PROJ", folders);
  // Where PROJ looks when neither is set, and the folder of its own downloads, which it reads too.
  addList(proj_info().searchpath, "PROJ", folders);
  return folders;
}
