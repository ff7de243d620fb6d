/*
 * Finds a referenced file by its bare name, trying the folder of the referencing file first and
 * then the added folders in the order they were added.
 */
#include "velimcore/DefaultFindFile.h"

#include <sys/stat.h>

namespace Velim {

namespace {
bool isRegularFile(const std::string &path) {
  struct stat info;
  // stat follows symbolic links, so a link to a regular file counts while a folder of the same
  // name doesn't.
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string folderOf(const std::string &path) {
  size_t slash = path.find_last_of('/');
  // "a/b" gives "a", a bare name gives ".", and "/b" keeps its slash, since an empty folder would
  // lose the root.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string nameOf(const std::string &path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

DefaultFindFile::DefaultFindFile() = default;

DefaultFindFile::~DefaultFindFile() = default;

void DefaultFindFile::addFolder(const std::string &folder) { folders_.push_back(folder); }

std::vector<std::string> DefaultFindFile::candidates(const FileSpecifier &referencing,
                                                     const FileSpecifier &wanted) const {
  const std::string name = nameOf(wanted.utf8());
  // An empty path or one ending in a slash has no name; the empty list then makes findFile return
  // false.
  if (name.empty()) return {};
  std::vector<std::string> paths{folderOf(referencing.utf8()) + "/" + name};
  for (const std::string &folder : folders_) paths.push_back(folder + "/" + name);
  return paths;
}

bool DefaultFindFile::findFile(ImageFormatCodec *, const FileSpecifier &referencing, const FileSpecifier &wanted,
                               FileSpecifier &out) {
  // The first regular file wins, and out stays untouched when none is found.
  for (const std::string &candidate : candidates(referencing, wanted)) {
    if (isRegularFile(candidate)) {
      out = FileSpecifier::fromUtf8(candidate);
      return true;
    }
  }
  return false;
}

}  // namespace Velim
