#include "QVGeoLibrary.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

#include "LibraryLoad.h"

namespace Quovane {

namespace {

struct Module {
  std::string folder;  // with its final '/'; empty when unknown
  std::string name;
};

// The module that holds this code: a deliverable, or the program itself when it links the kit.
Module kitModule() {
  Dl_info info;
  struct link_map *map = nullptr;
  Module module;
  if (dladdr1(reinterpret_cast<void *>(&kitModule), &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) == 0 ||
      map == nullptr)
    return module;
  std::string path = map->l_name != nullptr ? map->l_name : "";
  if (path.empty()) {
    // Only the program itself has no name in the link map.
    char exe[4096];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof exe) return module;
    path.assign(exe, static_cast<size_t>(length));
  }
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return module;
  module.folder = path.substr(0, slash + 1);
  module.name = path.substr(slash + 1);
  return module;
}

std::string loaderWords(const char *message) { return message != nullptr ? message : "the loader gives no reason"; }

// Why the path is no file the loader may open: "it is a FIFO, not a regular file", say, as the loader
// would wait on a FIFO for a writer; empty for a regular file, and for one that is not there.
std::string notRegularFile(const std::string &path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::string();
  const char *kind = S_ISDIR(info.st_mode)    ? "a folder"
                     : S_ISFIFO(info.st_mode) ? "a FIFO"
                     : S_ISSOCK(info.st_mode) ? "a socket"
                                              : "a device";
  return path + ": it is " + kind + ", not a regular file";
}

// The library's translation (null without it), and whether memory kept it from loading.
struct Opened {
  QVGeoMetadataToWkt translate;
  bool ranOut;
};

Opened load() {
  const Module module = kitModule();
  std::string failure = "the folder of the module that holds the kit is not known";
  bool outOfMemory = false;
  void *library = nullptr;
  if (!module.folder.empty()) {
    const std::string path = module.folder + kGeoLibraryFileName;
    failure = notRegularFile(path);
    Posix::LoadFailure load;
    if (failure.empty()) library = Posix::loadLibrary(path.c_str(), RTLD_NOW | RTLD_LOCAL, load);
    if (library == nullptr && failure.empty()) {
      failure = loaderWords(load.message);
      outOfMemory = load.outOfMemory;
    }
  }
  // Only a copy the program has loaded already: a bare name is never searched for.
  if (library == nullptr) library = dlopen(kGeoLibraryFileName, RTLD_NOW | RTLD_NOLOAD);
  void *entry = nullptr;
  if (library != nullptr) {
    entry = dlsym(library, kGeoMetadataToWktSymbol);
    if (entry == nullptr) failure = loaderWords(dlerror());
  }
  // One line of the program's own, as a library's message to a user is: the program's name first.
  if (entry == nullptr)
    fprintf(stderr, "%s: %s: images get no coordinate-system text (WKT), a library could not be loaded: %s%s\n",
            program_invocation_short_name, module.name.empty() ? "Quovane kit" : module.name.c_str(),
            outOfMemory ? "out of memory: " : "", failure.c_str());
  return {reinterpret_cast<QVGeoMetadataToWkt>(entry), entry == nullptr && outOfMemory};
}

// Memory that runs out around the load (its words, the module's path) counts as the load's.
Opened open() {
  try {
    return load();
  } catch (const std::bad_alloc &) {
    return {nullptr, true};
  }
}

}  // namespace

QVGeoMetadataToWkt QVGeoLibrary::metadataToWkt() {
  // A load that failed is not tried again: one that ran out of memory may leave the loader with
  // libraries it began and did not finish, which a second load can trip over.
  static const Opened opened = open();
  if (opened.ranOut) throw std::bad_alloc();
  return opened.translate;
}

}  // namespace Quovane
