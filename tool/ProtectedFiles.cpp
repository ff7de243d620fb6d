/*
 * Gathers paths with the role each plays, then compares the output with them by file identity, so
 * that another spelling or a link to the same file is caught. An output that does not exist yet
 * has no identity and is compared by the place it would be created in, and only with files that
 * were named. The add methods must come before refusal, which answers for the list as it stands
 * and reports the first match in the order of adding.
 */
#include "ProtectedFiles.h"

#include <link.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Returning 0 keeps dl_iterate_phdr going. Entries with an empty name, as the main program's is,
// are skipped; programPath supplies that one.
int addMapped(struct dl_phdr_info *info, size_t, void *paths) {
  if (info->dlpi_name != nullptr && *info->dlpi_name != '\0')
    static_cast<std::vector<std::string> *>(paths)->push_back(info->dlpi_name);
  return 0;
}

std::string programPath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  // readlink adds no terminator and cuts a long path silently, so a length that fills the buffer
  // counts as a failure: 4095 bytes pass, 4096 do not.
  return length > 0 && static_cast<size_t>(length) < sizeof path ? std::string(path, static_cast<size_t>(length))
                                                                 : std::string();
}

}  // namespace

void ProtectedFiles::addRead(const std::string &path) { files_.push_back(File{path, Role::Read, std::string()}); }

void ProtectedFiles::addLookup(const FileLookup &lookup) {
  if (!lookup.found.empty()) return addRead(lookup.found);
  for (const std::string &candidate : lookup.candidates)
    files_.push_back(File{candidate, Role::Named, lookup.referencing});
}

void ProtectedFiles::addLoaded(const std::string &pluginFolder) {
  std::vector<std::string> paths{programPath()};
  dl_iterate_phdr(addMapped, &paths);
  std::error_code failure;
  // The error_code forms do not throw: a folder that cannot be opened adds nothing, and an error
  // midway ends the loop with the entries found so far.
  for (std::filesystem::directory_iterator entry(pluginFolder, failure), end; !failure && entry != end;
       entry.increment(failure)) {
    const std::filesystem::path extension = entry->path().extension();
    if (extension == ".so" || extension == ".dll") paths.push_back(entry->path().string());
  }
  for (const std::string &path : paths) files_.push_back(File{path, Role::Loaded, std::string()});
}

std::string ProtectedFiles::refusal(const OutputFile &output) const {
  FileIdentity out;
  const bool exists = output.existingIdentity(out);
  FilePlace place;
  const bool placed = !exists && output.reachedPlace(place);
  for (const File &file : files_) {
    FileIdentity identity;
    FilePlace filePlace;
    // Only a file that is named, not read or loaded, may be missing and then be reached under its name.
    const bool same = identityOf(file.path, identity)
                          ? exists && identity == out
                          : file.role == Role::Named && placed && placeOf(file.path, filePlace) && filePlace == place;
    if (same) return describe(file, output) + "; choose another --out";
  }
  return std::string();
}

std::string ProtectedFiles::describe(const File &file, const OutputFile &output) const {
  const std::string name = output.name();
  // This comparison of spelling only picks the wording: "./o.pgm" and "o.pgm" count as one name,
  // while a link gets the "same file as" form.
  const bool sameName =
      std::filesystem::path(file.path).lexically_normal() == std::filesystem::path(output.path()).lexically_normal();
  const std::string alias = name + " is the same file as " + file.path;
  switch (file.role) {
    case Role::Read:
      return sameName ? name + " is read by this command" : alias + ", which this command reads";
    case Role::Named:
      return sameName ? name + " is named by " + file.namedBy + ", which this command reads"
                      : alias + ", which " + file.namedBy + " names";
    case Role::Loaded:
      break;
  }
  return sameName ? name + " is loaded by velim" : alias + ", which velim loads";
}
