#include "ProcessFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <utility>

#include "ErrorText.h"
#include "FolderListing.h"
#include "Interrupted.h"

namespace {

const char descriptorFolder[] = "/proc/self/fd";
const char mappingList[] = "/proc/self/maps";

std::vector<FileIdentity> inheritedFiles;

std::string unreadable(const char *path, int error) {
  return std::string(path) + " cannot be read: " + Posix::errorText(error);
}

std::string descriptorTarget(int descriptor) {
  char path[4096];
  const std::string link = std::string(descriptorFolder) + "/" + std::to_string(descriptor);
  const ssize_t length = Posix::retryInterrupted([&] { return readlink(link.c_str(), path, sizeof path); });
  return length > 0 && static_cast<size_t>(length) < sizeof path ? std::string(path, static_cast<size_t>(length))
                                                                 : link;
}

// Every regular file open on a descriptor of the process now, but those of the descriptors skipped. A
// number of the listing that is closed by the time it is looked at (the listing's own) holds no file.
bool openRegularFiles(std::vector<ProcessFile> &files, std::string &error, const std::vector<int> &skipped = {}) {
  std::vector<std::string> names;
  int failure = 0;
  if (!listFolder(descriptorFolder, names, failure)) {
    error = unreadable(descriptorFolder, failure);
    return false;
  }
  for (const std::string &name : names) {
    char *end = nullptr;
    const long descriptor = std::strtol(name.c_str(), &end, 10);
    if (end == name.c_str() || *end != '\0' || std::find(skipped.begin(), skipped.end(), descriptor) != skipped.end())
      continue;
    struct stat info;
    if (Posix::retryInterrupted([&] { return fstat(static_cast<int>(descriptor), &info); }) != 0) {
      if (errno == EBADF) continue;
      error = "descriptor " + name + " cannot be looked at: " + Posix::errorText(errno);
      return false;
    }
    if (S_ISREG(info.st_mode))
      files.push_back(
          ProcessFile{descriptorTarget(static_cast<int>(descriptor)), FileIdentity{info.st_dev, info.st_ino}});
  }
  return true;
}

// The whole text of a file of /proc, which gives its size as 0.
bool readWhole(const char *path, std::string &text, int &error) {
  const int descriptor = Posix::retryInterrupted([&] { return open(path, O_RDONLY | O_CLOEXEC); });
  if (descriptor < 0) {
    error = errno;
    return false;
  }
  char buffer[65536];
  ssize_t got;
  while ((got = Posix::retryInterrupted([&] { return read(descriptor, buffer, sizeof buffer); })) > 0)
    text.append(buffer, static_cast<size_t>(got));
  error = got < 0 ? errno : 0;
  Posix::closeDescriptor(descriptor);
  return error == 0;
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
  std::vector<ProcessFile> files;
  std::string error;
  // Where /proc cannot be read, every later question about open files fails too, and says so.
  openRegularFiles(files, error);
  for (const ProcessFile &file : files) inheritedFiles.push_back(file.identity);
}

bool ProcessFiles::opened(std::vector<ProcessFile> &files, std::string &error, const std::vector<int> &skipped) {
  if (!openRegularFiles(files, error, skipped)) return false;
  files.erase(std::remove_if(files.begin(), files.end(),
                             [](const ProcessFile &file) {
                               return std::find(inheritedFiles.begin(), inheritedFiles.end(), file.identity) !=
                                      inheritedFiles.end();
                             }),
              files.end());
  return true;
}

bool ProcessFiles::mapped(std::vector<ProcessFile> &files, std::string &error) {
  std::string text;
  int failure = 0;
  if (!readWhole(mappingList, text, failure)) {
    error = unreadable(mappingList, failure);
    return false;
  }
  std::set<std::pair<dev_t, ino_t>> seen;
  const auto add = [&](const std::string &path, const FileIdentity &identity) {
    if (seen.insert({identity.device, identity.inode}).second) files.push_back(ProcessFile{path, identity});
  };
  std::istringstream maps(text);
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
    if (Posix::retryInterrupted([&] { return stat(name.c_str(), &info); }) == 0 && info.st_ino == identity.inode)
      add(name, FileIdentity{info.st_dev, info.st_ino});
  }
  return true;
}
