#include "ProcessFiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

namespace {

std::vector<FileIdentity> inheritedFiles;

std::string descriptorTarget(int descriptor) {
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  const ssize_t length = readlink(link.c_str(), path, sizeof path);
  return length > 0 && static_cast<size_t>(length) < sizeof path ? std::string(path, static_cast<size_t>(length))
                                                                 : link;
}

// Every regular file open on a descriptor of the process now, but those of the descriptors skipped.
std::vector<ProcessFile> openRegularFiles(const std::vector<int> &skipped = {}) {
  std::vector<ProcessFile> files;
  DIR *folder = opendir("/proc/self/fd");
  if (folder == nullptr) return files;
  const int own = dirfd(folder);
  for (const dirent *entry; (entry = readdir(folder)) != nullptr;) {
    char *end = nullptr;
    const long descriptor = std::strtol(entry->d_name, &end, 10);
    struct stat info;
    if (end == entry->d_name || *end != '\0' || descriptor == own ||
        std::find(skipped.begin(), skipped.end(), descriptor) != skipped.end() ||
        fstat(static_cast<int>(descriptor), &info) != 0 || !S_ISREG(info.st_mode))
      continue;
    files.push_back(
        ProcessFile{descriptorTarget(static_cast<int>(descriptor)), FileIdentity{info.st_dev, info.st_ino}});
  }
  closedir(folder);
  return files;
}

}  // namespace

void ProcessFiles::recordInherited() {
  for (const ProcessFile &file : openRegularFiles()) inheritedFiles.push_back(file.identity);
}

std::vector<ProcessFile> ProcessFiles::opened(const std::vector<int> &skipped) {
  std::vector<ProcessFile> files = openRegularFiles(skipped);
  files.erase(std::remove_if(files.begin(), files.end(),
                             [](const ProcessFile &file) {
                               return std::find(inheritedFiles.begin(), inheritedFiles.end(), file.identity) !=
                                      inheritedFiles.end();
                             }),
              files.end());
  return files;
}

std::vector<ProcessFile> ProcessFiles::mapped() {
  std::vector<ProcessFile> files;
  std::set<std::string> seen;
  std::ifstream maps("/proc/self/maps");
  // Address, permissions, offset, device and inode hold no '/': a mapped file's path starts at the first.
  for (std::string line; std::getline(maps, line);) {
    const size_t start = line.find('/');
    if (start == std::string::npos) continue;
    const std::string path = line.substr(start);
    // A file deleted since it was mapped has no name that OUT could give.
    const std::string deleted = " (deleted)";
    if ((path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) ||
        !seen.insert(path).second)
      continue;
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      files.push_back(ProcessFile{path, FileIdentity{info.st_dev, info.st_ino}});
  }
  return files;
}
