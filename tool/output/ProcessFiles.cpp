#include "ProcessFiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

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

// The name as the system shows it in the list of mappings, where a newline is written "\\012".
std::string shownName(const std::string &listed) {
  std::string name;
  for (size_t i = 0; i < listed.size(); ++i) {
    if (listed.compare(i, 4, "\\012") == 0) {
      name += '\n';
      i += 3;
    } else {
      name += listed[i];
    }
  }
  return name;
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
  std::set<std::pair<dev_t, ino_t>> seen;
  const auto add = [&](const std::string &path, const FileIdentity &identity) {
    if (seen.insert({identity.device, identity.inode}).second) files.push_back(ProcessFile{path, identity});
  };
  std::ifstream maps("/proc/self/maps");
  // Address, permissions, offset, device (major:minor, in hexadecimal) and inode, then the name.
  for (std::string line; std::getline(maps, line);) {
    std::istringstream fields(line);
    std::string address, permissions, offset, device;
    unsigned long long inode = 0;
    unsigned major = 0, minor = 0;
    char colon = 0;
    if (!(fields >> address >> permissions >> offset >> device >> inode) || inode == 0) continue;
    std::istringstream numbers(device);
    if (!(numbers >> std::hex >> major >> colon >> minor) || colon != ':') continue;
    const FileIdentity identity{makedev(major, minor), static_cast<ino_t>(inode)};
    std::string name;
    std::getline(fields >> std::ws, name);
    name = shownName(name);
    add(name, identity);
    // Where the system gives the file another device in its own answer than here (a subvolume of
    // btrfs, a file of overlayfs), the name, while it leads to that inode, gives that answer too.
    struct stat info;
    if (stat(name.c_str(), &info) == 0 && info.st_ino == identity.inode)
      add(name, FileIdentity{info.st_dev, info.st_ino});
  }
  return files;
}
