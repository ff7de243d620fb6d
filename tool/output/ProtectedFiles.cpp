#include "ProtectedFiles.h"

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "DataFolders.h"
#include "ProcessFiles.h"

namespace {

int addMapped(struct dl_phdr_info *info, size_t, void *paths) {
  if (info->dlpi_name != nullptr && *info->dlpi_name != '\0')
    static_cast<std::vector<std::string> *>(paths)->push_back(info->dlpi_name);
  return 0;
}

std::string programPath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  return length > 0 && static_cast<size_t>(length) < sizeof path ? std::string(path, static_cast<size_t>(length))
                                                                 : std::string();
}

std::string environment(const char *name) {
  const char *value = std::getenv(name);
  return value != nullptr ? value : std::string();
}

}  // namespace

void ProtectedFiles::add(const std::string &path, Role role, const std::string &namedBy) {
  if (!path.empty()) files_.push_back(File{path, role, namedBy});
}

void ProtectedFiles::addRead(const std::string &path) { add(path, Role::Read); }

void ProtectedFiles::addNamed(const std::string &path, const std::string &namedBy) { add(path, Role::Named, namedBy); }

void ProtectedFiles::addLoaded(const std::string &pluginFolder) {
  std::vector<std::string> paths{programPath()};
  dl_iterate_phdr(addMapped, &paths);
  std::error_code failure;
  for (std::filesystem::directory_iterator entry(pluginFolder, failure), end; !failure && entry != end;
       entry.increment(failure)) {
    const std::filesystem::path extension = entry->path().extension();
    if (extension == ".so" || extension == ".dll") paths.push_back(entry->path().string());
  }
  for (const std::string &path : paths) add(path, Role::Loaded);
}

void ProtectedFiles::addRegistry() { add(environment("VELIM_REGISTRY"), Role::Registry); }

void ProtectedFiles::addLog() { add(environment("CPL_LOG"), Role::Log); }

void ProtectedFiles::addDataFolders() {
  for (const DataFolder &folder : dataFolders())
    add(folder.path, Role::DataFolder, folder.library + "'s data folder " + folder.path);
}

std::string ProtectedFiles::refusal(const OutputFile &output) const {
  Target target;
  target.name = output.name();
  target.path = output.path();
  target.exists = output.existingIdentity(target.identity);
  target.placed = output.reachedPlace(target.place);
  const std::string taken = takenBy(target, output.descriptors());
  return taken.empty() ? taken : taken + "; choose another --out";
}

std::string ProtectedFiles::logRefusal(const std::string &log) const {
  Target target;
  target.name = "CPL_LOG's file " + log;
  target.path = log;
  target.exists = identityOf(log, target.identity);
  target.placed = placeOf(log, target.place);
  const std::string kind = notRegularReason(log);
  if (!kind.empty())
    return target.name + ": " + kind +
           "; GDAL's log is taken only as a regular file, as GDAL could wait on any other: let CPL_LOG name one";
  std::string taken = takenBy(target);
  // A library that loads later, from wherever the loader finds it, is one of these.
  if (taken.empty() && isElfFile(log))
    taken = target.name + " is a program or library (an ELF file), which velim may load";
  return taken.empty() ? taken : taken + "; GDAL would empty it at its first message: let CPL_LOG name another file";
}

std::string ProtectedFiles::takenBy(const Target &target, const std::vector<int> &own) const {
  for (const File &file : files_) {
    if (file.role == Role::DataFolder && target.exists) {
      const std::string dataFile = dataFileOf(file.path, target);
      if (!dataFile.empty()) return describe(File{dataFile, Role::DataFile, file.namedBy}, target);
    }
    if (reaches(file, target)) return describe(file, target);
  }
  if (!target.exists) return std::string();
  // What velim has open or mapped at this moment.
  for (const ProcessFile &open : ProcessFiles::opened(own))
    if (open.identity == target.identity) return describe(File{open.path, Role::Open}, target);
  for (const ProcessFile &mapped : ProcessFiles::mapped())
    if (mapped.identity == target.identity) return describe(File{mapped.path, Role::Mapped}, target);
  return std::string();
}

std::string ProtectedFiles::dataFileOf(const std::string &folder, const Target &target) {
  FileIdentity folderIdentity, identity;
  if (!identityOf(folder, folderIdentity)) return std::string();
  // A file of one link has one name: the file is the folder's when that name lies in it, reached through
  // any links on the way. Only a file of several links is looked for among the folder's files, which can
  // be many (PROJ's grids).
  if (char *resolved = realpath(target.path.c_str(), nullptr)) {
    const std::filesystem::path real(resolved);
    std::free(resolved);
    const std::string named = (std::filesystem::path(folder) / real.filename()).string();
    if (identityOf(real.parent_path().string(), identity) && identity == folderIdentity &&
        identityOf(named, identity) && identity == target.identity)
      return named;
  }
  struct stat info;
  if (stat(target.path.c_str(), &info) == 0 && info.st_nlink == 1) return std::string();
  std::error_code failure;
  for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
       entry.increment(failure))
    if (identityOf(entry->path().string(), identity) && identity == target.identity) return entry->path().string();
  return std::string();
}

bool ProtectedFiles::reaches(const File &file, const Target &target) {
  FileIdentity identity;
  FilePlace place;
  if (file.role == Role::DataFolder)
    return target.placed && identityOf(file.path, identity) && identity == target.place.folder;
  // A file known by its name alone may be missing, and then be made under it.
  const bool byName = file.role == Role::Named || file.role == Role::Registry || file.role == Role::Log;
  if (!target.exists && !byName) return false;
  if (identityOf(file.path, identity)) return target.exists && identity == target.identity;
  return byName && !target.exists && target.placed && placeOf(file.path, place) && place == target.place;
}

std::string ProtectedFiles::describe(const File &file, const Target &target) {
  const std::string &name = target.name;
  std::error_code failure;
  const bool sameName = std::filesystem::absolute(file.path, failure).lexically_normal() ==
                        std::filesystem::absolute(target.path, failure).lexically_normal();
  const std::string alias = name + " is the same file as " + file.path;
  switch (file.role) {
    case Role::Read:
      return sameName ? name + " is read by this command" : alias + ", which this command reads";
    case Role::Named:
      return sameName ? name + " is named by " + file.namedBy + ", which this command reads"
                      : alias + ", which " + file.namedBy + " names";
    case Role::Registry:
      return (sameName ? name + " is" : alias + ",") + " the registry file (VELIM_REGISTRY)";
    case Role::Log:
      return (sameName ? name + " is" : alias + ",") + " GDAL's log file (CPL_LOG)";
    case Role::DataFile:
      return (sameName ? name + " is" : alias + ",") + " a file of " + file.namedBy;
    case Role::DataFolder:
      return name + " lies in " + file.namedBy;
    case Role::Loaded:
      return sameName ? name + " is loaded by velim" : alias + ", which velim loads";
    case Role::Open:
      return sameName ? name + " is open in velim" : alias + ", which velim has open";
    case Role::Mapped:
      break;
  }
  return sameName ? name + " is mapped by velim" : alias + ", which velim has mapped";
}
