/*
 * Collects a folder's names in one pass, with the open folder owned by a unique_ptr so that each
 * way out closes it. After a failure `names` may hold the entries read until then, so only a true
 * result makes the list usable.
 */
#include "FolderListing.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "Interrupted.h"

namespace {

struct FolderCloser {
  void operator()(DIR *folder) const { closedir(folder); }
};

}  // namespace

bool listFolder(const std::string &folder, std::vector<std::string> &names, int &error) {
  names.clear();
  DIR *opened = nullptr;
  if (Posix::retryInterrupted([&] { return (opened = opendir(folder.c_str())) != nullptr ? 0 : -1; }) != 0) {
    error = errno;
    return false;
  }
  const std::unique_ptr<DIR, FolderCloser> listing(opened);
  for (;;) {
    // readdir answers null both at the end and on a failure; only errno tells them apart.
    errno = 0;
    const dirent *entry = readdir(listing.get());
    if (entry == nullptr) {
      // An interrupted read is made again on the same listing, so no name already kept is added
      // twice.
      if (errno == EINTR) continue;
      error = errno;
      return error == 0;
    }
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
}
