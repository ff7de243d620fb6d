#include "NameCause.h"

#include "velimcore/FileSpecifier.h"
#include "win32layer.h"

namespace {

const char renameIt[] = ": rename the file, or name it through a link";

}  // namespace

std::string nameCause(const std::string &path) {
  const Velim::FileSpecifier file = Velim::FileSpecifier::fromUtf8(path);
  if (file.utf8() != path) return std::string("the name is not UTF-8 text, which the codecs take names as") + renameIt;
  std::string opened;
  if (!win32PosixPath(static_cast<const WCHAR *>(file.string().data()), opened))
    return GetLastError() == ERROR_PATH_NOT_FOUND
               ? "the codecs read a name that begins with a letter and a colon as a Windows drive: write ./" + path
               : std::string("the codecs cannot take the name as a path") + renameIt;
  if (opened != path)
    return "the codecs read \\ in a name as a folder separator, so they would open " + opened + renameIt;
  return std::string();
}
