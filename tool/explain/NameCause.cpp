/*
 * Tells when a name, handed to the codecs, would open another path or none. readingOf takes the
 * name through the same conversions, to UTF-16 and then through win32PosixPath, and sorts the
 * outcome into a Reading. nameCause and pluginFolderCause put that Reading into words for a file
 * and for a folder.
 */
#include "NameCause.h"

#include "velimcore/FileSpecifier.h"
#include "win32layer.h"

namespace {

enum class Reading { AsIs, NotText, Drive, Separator, Refused };

// How the codecs read the name; `opened` is what a name with `\` opens.
Reading readingOf(const std::string &path, std::string &opened) {
  const Velim::FileSpecifier file = Velim::FileSpecifier::fromUtf8(path);
  // Bytes that are not valid UTF-8 do not survive the way to UTF-16 and back, so a difference
  // shows them. This comes first, since the path check below would otherwise judge a changed name.
  if (file.utf8() != path) return Reading::NotText;
  // The last error is read straight after the failure, while it still belongs to this call; it
  // alone separates a drive that leads nowhere from a name refused for another cause.
  if (!win32PosixPath(static_cast<const WCHAR *>(file.string().data()), opened))
    return GetLastError() == ERROR_PATH_NOT_FOUND ? Reading::Drive : Reading::Refused;
  // For a\b.doq the platform layer gives a/b.doq, which differs from the name and so means
  // Separator.
  return opened != path ? Reading::Separator : Reading::AsIs;
}

const char renameIt[] = ": rename the file, or name it through a link";

}  // namespace

std::string nameCause(const std::string &path) {
  std::string opened;
  switch (readingOf(path, opened)) {
    case Reading::NotText:
      return std::string("the name is not UTF-8 text, which the codecs take names as") + renameIt;
    case Reading::Drive:
      // No renaming is needed here: in ./c:x.doq the letter and colon no longer stand at the
      // beginning, so they are not read as a drive.
      return "the codecs read a name that begins with a letter and a colon as a Windows drive: write ./" + path;
    case Reading::Refused:
      return std::string("the codecs cannot take the name as a path") + renameIt;
    case Reading::Separator:
      return "the codecs read \\ in a name as a folder separator, so they would open " + opened + renameIt;
    case Reading::AsIs:
      break;
  }
  return std::string();
}

std::string pluginFolderCause(const std::string &folder) {
  const std::string throughLink = ": rename the folder, or name it through a link";
  // The plug-ins load their libraries under the names the loader gives them, to which no drive rule
  // applies: the folder is read as one that follows "./".
  const std::string here = "./";
  std::string opened;
  switch (readingOf(here + folder, opened)) {
    case Reading::NotText:
      return "the plug-in folder's name is not UTF-8 text, which the plug-ins take names as" + throughLink;
    case Reading::Separator:
      // Takes off the "./" that was put in front for the check, so that the message shows the
      // folder as the plug-ins would look for it.
      return "the plug-ins read \\ in their folder's name as a folder separator, so they look for it in " +
             opened.substr(here.size()) + throughLink;
    // With "./" in front a drive reading is not expected, but it shares the general sentence, so
    // that a failed conversion does not pass as a usable name.
    case Reading::Drive:
    case Reading::Refused:
      return "the plug-ins cannot take the plug-in folder's name as a path" + throughLink;
    case Reading::AsIs:
      break;
  }
  return std::string();
}
