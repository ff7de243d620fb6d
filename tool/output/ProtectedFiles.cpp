/*
 * Decides whether an output, or GDAL's log, would land on a file that velim must keep, and words
 * the refusal. The add functions only collect paths with their roles; nothing is looked up on disk
 * for them until refusal or logRefusal describes its file as a Target and gives it to takenBy.
 * That goes through the list, then asks whether the target is an ELF file or one the process has
 * open or mapped at that moment. Existing files are compared by identity, so other names and links
 * are seen through, and missing ones by the place they would take. A question the system cannot
 * answer ends in a refusal too.
 */
#include "ProtectedFiles.h"

#include <link.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "DataFolders.h"
#include "ErrorText.h"
#include "FolderListing.h"
#include "Interrupted.h"
#include "ProcessFiles.h"
#include "StandardDescriptors.h"

namespace {

// dl_iterate_phdr calls this for each loaded object and goes on as long as it answers 0. The main
// program usually comes with an empty name, which is skipped here; programPath supplies it
// instead.
int addMapped(struct dl_phdr_info *info, size_t, void *paths) {
  if (info->dlpi_name != nullptr && *info->dlpi_name != '\0')
    static_cast<std::vector<std::string> *>(paths)->push_back(info->dlpi_name);
  return 0;
}

// velim's own file by name; where it cannot be read, the list of mappings still knows the file.
std::string programPath() {
  char path[4096];
  const ssize_t length = Posix::retryInterrupted([&] { return readlink("/proc/self/exe", path, sizeof path); });
  // readlink adds no terminator and cuts a long path without an error, so a result that fills the
  // buffer counts as unknown. The empty string is then dropped by add.
  return length > 0 && static_cast<size_t>(length) < sizeof path ? std::string(path, static_cast<size_t>(length))
                                                                 : std::string();
}

// An unset variable and an empty one give the same empty string, for which add makes no entry.
std::string environment(const char *name) {
  const char *value = std::getenv(name);
  return value != nullptr ? value : std::string();
}

// The devices whose writes never wait and act on nothing: the null device, and the terminals (the
// consoles, the controlling terminal and the pseudo-terminals; not serial lines, whose opening waits).
bool takesLogWrites(dev_t device) {
  // In Linux's numbering /dev/null is 1:3, the consoles are 4:0 to 4:63 and /dev/tty is 5:0. The
  // first serial line, 4:64, just misses the range.
  const unsigned kind = major(device), number = minor(device);
  return (kind == 1 && number == 3) || (kind == 4 && number < 64) || (kind == 5 && number == 0) ||
         (kind >= 136 && kind <= 143);
}

// Whether the file is velim's own standard output or error, whatever it is: GDAL's messages then go
// where the caller sent velim's.
bool isStandardOutputOrError(const FileIdentity &identity) {
  // A descriptor that was closed at the start is passed over: what has its number now did not come
  // from the caller.
  for (const int descriptor : {STDOUT_FILENO, STDERR_FILENO}) {
    FileIdentity standard;
    if (!StandardDescriptors::closedAtStart(descriptor) && identityOfDescriptor(descriptor, standard) &&
        standard == identity)
      return true;
  }
  return false;
}

// Why GDAL may not log to a file of this kind; empty for a regular file and for a device that takes
// its writes.
std::string logKindRefusal(const struct stat &info) {
  if (S_ISREG(info.st_mode) || (S_ISCHR(info.st_mode) && takesLogWrites(info.st_rdev))) return std::string();
  if (S_ISDIR(info.st_mode)) return "it is a folder";
  if (S_ISFIFO(info.st_mode)) return "it is a FIFO, on which GDAL could wait";
  if (S_ISSOCK(info.st_mode)) return "it is a socket";
  if (S_ISBLK(info.st_mode)) return "it is a block device";
  // Only character devices that takesLogWrites turned down are left here, as the tests above took
  // the other kinds.
  return "it is a device that is neither /dev/null nor a terminal";
}

}  // namespace

// The same path may be added twice. takenBy stops at the first match, so the order of adding
// decides which role the message names.
void ProtectedFiles::add(const std::string &path, Role role, const std::string &namedBy) {
  if (!path.empty()) files_.push_back(File{path, role, namedBy});
}

void ProtectedFiles::addRead(const std::string &path) { add(path, Role::Read); }

void ProtectedFiles::addNamed(const std::string &path, const std::string &namedBy) { add(path, Role::Named, namedBy); }

// For a list that holds this entry, logRefusal would find the log to be taken by itself; the entry
// is there for questions about other files.
void ProtectedFiles::addLog() { add(environment("CPL_LOG"), Role::Log); }

void ProtectedFiles::addEnvironment(const std::string &pluginFolder) {
  add(environment("VELIM_REGISTRY"), Role::Registry);
  for (const DataFolder &folder : dataFolders())
    add(folder.path, Role::DataFolder, folder.library + "'s data folder " + folder.path);
  addLoaded(pluginFolder);
}

void ProtectedFiles::addLoaded(const std::string &pluginFolder) {
  std::vector<std::string> paths{programPath()};
  dl_iterate_phdr(addMapped, &paths);
  std::vector<std::string> names;
  // The first failure to list a plug-in folder stays in unknown_, and from then on takenBy calls
  // every target undecided, since a list with gaps cannot clear any file.
  int error = 0;
  // A folder that is not there, or that velim may not list, gives no plug-in to load.
  if (!pluginFolder.empty() && !listFolder(pluginFolder, names, error) && !reachesNothing(error) && unknown_.empty())
    unknown_ = "the plug-in folder " + pluginFolder + " cannot be read: " + Posix::errorText(error);
  for (const std::string &name : names) {
    const std::filesystem::path path = std::filesystem::path(pluginFolder) / name;
    if (path.extension() == ".so" || path.extension() == ".dll") paths.push_back(path.string());
  }
  for (const std::string &path : paths) add(path, Role::Loaded);
}

std::string ProtectedFiles::refusal(const OutputFile &output) const {
  Target target;
  target.name = output.name();
  target.path = output.path();
  // "-" is no path that can be opened or resolved, so the lookups by name go through /dev/stdout,
  // while path and name keep what the user wrote.
  target.access = output.path() == "-" ? "/dev/stdout" : output.path();
  target.exists = output.existingIdentity(target.identity);
  target.placed = output.reachedPlace(target.place);
  int error = 0;
  FileIdentity seen;
  // OUT that cannot be looked at is no new file.
  if (!target.exists && output.path() != "-" && identityAt(output.path(), seen, error) == Answer::Open)
    return target.name + ": cannot tell whether it is a file velim must keep: " + Posix::errorText(error);
  bool open = false;
  // The output's own descriptors are skipped, or an existing file that it already holds open would
  // be refused as one velim has open.
  const std::string taken = takenBy(target, open, output.descriptors());
  // With open set the words say that nothing could be decided, so the advice to choose another
  // file is added only to a definite match.
  return taken.empty() || open ? taken : taken + "; choose another --out";
}

std::string ProtectedFiles::logRefusal(const std::string &log) const {
  Target target;
  target.name = "CPL_LOG's file " + log;
  target.path = target.access = log;
  struct stat info;
  int error = 0;
  // stat follows links, so the kind and identity are those of the file GDAL would reach. A name
  // that reaches nothing is no failure: the log may still be created, and is then judged by its
  // place.
  if (Posix::retryInterrupted([&] { return stat(log.c_str(), &info); }) == 0) {
    target.exists = true;
    target.identity = FileIdentity{info.st_dev, info.st_ino};
  } else if (!reachesNothing(errno)) {
    return target.name + ": cannot tell what it is: " + Posix::errorText(errno);
  }
  // This comes before the kind is judged: a pipe that is velim's standard output is accepted here,
  // though logKindRefusal would turn it away as a FIFO.
  if (target.exists && isStandardOutputOrError(target.identity)) return std::string();
  const std::string kind = target.exists ? logKindRefusal(info) : std::string();
  if (!kind.empty())
    return target.name + ": " + kind +
           "; GDAL's log may be a regular file, /dev/null, a terminal, or velim's standard output or error: "
           "let CPL_LOG name one";
  // A device that takes the writes is none of the files velim keeps.
  if (target.exists && !S_ISREG(info.st_mode)) return std::string();
  const Answer placed = placeAt(log, target.place, error);
  if (placed == Answer::Open) return target.name + ": cannot tell where it lies: " + Posix::errorText(error);
  target.placed = placed == Answer::Yes;
  bool open = false;
  const std::string taken = takenBy(target, open);
  return taken.empty() || open ? taken
                               : taken + "; GDAL would empty it at its first message: let CPL_LOG name another file";
}

// Answers why the target may not be written, or an empty string when nothing claims it. The flag
// open tells the two kinds of refusal apart: true when a lookup failed, false for a real match. It
// is reset on entry, so the caller's earlier value does not matter.
std::string ProtectedFiles::takenBy(const Target &target, bool &open, const std::vector<int> &own) const {
  open = false;
  const auto undecided = [&](const std::string &what, const std::string &why) {
    open = true;
    return target.name + ": cannot tell whether it is " + what + ": " + why;
  };
  if (!unknown_.empty()) return undecided("a file velim must keep", unknown_);
  int error = 0;
  for (const File &file : files_) {
    // A data folder is asked about twice. dataFileOf finds an existing target that is one of the
    // folder's files, even under a name elsewhere; reaches below then catches any target that lies
    // in the folder, including one not yet made.
    if (file.role == Role::DataFolder && target.exists) {
      std::string named;
      const Answer data = dataFileOf(file.path, target, named, error);
      if (data == Answer::Open) return undecided("a file of " + file.namedBy, Posix::errorText(error));
      if (data == Answer::Yes) return describe(File{named, Role::DataFile, file.namedBy}, target);
    }
    const Answer reached = reaches(file, target, error);
    if (reached == Answer::Open) return undecided(subject(file), Posix::errorText(error));
    if (reached == Answer::Yes) return describe(file, target);
  }
  // A file that does not exist can be neither an ELF file nor open or mapped under an identity, so
  // the remaining questions are for existing targets.
  if (!target.exists) return std::string();
  // Any program or library: one that velim, its plug-ins or GDAL load after the question is asked, from
  // whatever folder the loader finds it in, is one.
  const Answer elf = isElfFile(target.access, target.identity, error);
  if (elf == Answer::Open) return undecided("a program or library", Posix::errorText(error));
  if (elf == Answer::Yes) return target.name + " is a program or library (an ELF file), which velim may load";
  // What velim has open or mapped at this moment.
  std::vector<ProcessFile> opened, mapped;
  std::string failure;
  if (!ProcessFiles::opened(opened, failure, own)) return undecided("a file velim has open", failure);
  for (const ProcessFile &file : opened)
    if (file.identity == target.identity) return describe(File{file.path, Role::Open}, target);
  if (!ProcessFiles::mapped(mapped, failure)) return undecided("a file velim has mapped", failure);
  for (const ProcessFile &file : mapped)
    if (file.identity == target.identity) return describe(File{file.path, Role::Mapped}, target);
  return std::string();
}

// On Yes, named holds the file's path inside the folder, for the message; after any other answer
// it may hold a leftover candidate. A folder that is not there gives No.
Answer ProtectedFiles::dataFileOf(const std::string &folder, const Target &target, std::string &named, int &error) {
  FileIdentity folderIdentity, identity;
  const Answer there = identityAt(folder, folderIdentity, error);
  if (there != Answer::Yes) return there;
  // A file of one link has one name: the file is the folder's when that name lies in it, reached through
  // any links on the way. Only a file of several links is looked for among the folder's files, which can
  // be many (PROJ's grids).
  char *resolvedPath = nullptr;
  // realpath allocates its result, which the unique_ptr below frees on every return. The lambda
  // turns its null into -1, the form of failure that the system calls here report.
  const int resolving = Posix::retryInterrupted([&] {
    resolvedPath = realpath(target.access.c_str(), nullptr);
    return resolvedPath != nullptr ? 0 : -1;
  });
  const std::unique_ptr<char, decltype(&std::free)> resolved(resolvedPath, &std::free);
  if (resolving == 0) {
    const std::filesystem::path real(resolved.get());
    // If /tmp/x links to /data/a.tif and the folder is /data, the parent of the resolved name has
    // the folder's identity and named becomes /data/a.tif. That name is looked up again, so that a
    // match rests on the file's identity and not on its spelling.
    named = (std::filesystem::path(folder) / real.filename()).string();
    Answer answer = identityAt(real.parent_path().string(), identity, error);
    if (answer == Answer::Yes && identity == folderIdentity) {
      answer = identityAt(named, identity, error);
      if (answer == Answer::Yes && identity == target.identity) return answer;
    }
    // Only Open ends the search here. A No, or another identity, still leaves the hard links to be
    // looked at.
    if (answer == Answer::Open) return answer;
  } else if (!reachesNothing(errno)) {
    error = errno;
    return Answer::Open;
  }
  struct stat info;
  if (Posix::retryInterrupted([&] { return stat(target.access.c_str(), &info); }) != 0) {
    error = errno;
    return reachesNothing(error) ? Answer::No : Answer::Open;
  }
  // The one name this file has was resolved above and did not lie in the folder.
  if (info.st_nlink == 1) return Answer::No;
  std::vector<std::string> names;
  if (!listFolder(folder, names, error)) return reachesNothing(error) ? Answer::No : Answer::Open;
  for (const std::string &name : names) {
    named = (std::filesystem::path(folder) / name).string();
    const Answer answer = identityAt(named, identity, error);
    // An entry that has gone since the listing answers No and is passed over, but one that cannot
    // be looked at ends the search undecided, as it might have been the target.
    if (answer == Answer::Open || (answer == Answer::Yes && identity == target.identity)) return answer;
  }
  return Answer::No;
}

// Compares one entry with the target: by identity when both exist, by place when both are missing.
// If only one of them exists they are different files, and the answer is No.
Answer ProtectedFiles::reaches(const File &file, const Target &target, int &error) {
  FileIdentity identity;
  if (file.role == Role::DataFolder) {
    // Only the folder directly around the target is compared, so a file in a subfolder does not
    // match. A target without a place, such as a descriptor, cannot match this way.
    if (!target.placed) return Answer::No;
    const Answer folder = identityAt(file.path, identity, error);
    if (folder != Answer::Yes) return folder;
    return identity == target.place.folder ? Answer::Yes : Answer::No;
  }
  // A file known by its name alone may be missing, and then be made under it.
  const bool byName = file.role == Role::Named || file.role == Role::Registry || file.role == Role::Log;
  if (!target.exists && !byName) return Answer::No;
  const Answer there = identityAt(file.path, identity, error);
  if (there == Answer::Open) return there;
  if (there == Answer::Yes) return target.exists && identity == target.identity ? Answer::Yes : Answer::No;
  if (!byName || target.exists || !target.placed) return Answer::No;
  // Both files are missing here, so there is no identity to compare. If /a is a link to /b, a
  // registry named /a/reg and an output /b/reg still meet, because both places are taken after
  // symlinks.
  FilePlace place;
  const Answer placed = placeAt(file.path, place, error);
  if (placed != Answer::Yes) return placed;
  return place == target.place ? Answer::Yes : Answer::No;
}

// Words for a file that the target could not be compared with; they complete "cannot tell whether
// it is ...". describe words a match that was found.
std::string ProtectedFiles::subject(const File &file) {
  switch (file.role) {
    case Role::Read:
      return file.path + ", which this command reads";
    case Role::Named:
      return file.path + ", which " + file.namedBy + " names";
    case Role::Registry:
      return file.path + ", the registry file (VELIM_REGISTRY)";
    case Role::Log:
      return file.path + ", GDAL's log file (CPL_LOG)";
    case Role::DataFile:
    case Role::DataFolder:
      return "a file of " + file.namedBy;
    case Role::Loaded:
      return file.path + ", which velim loads";
    case Role::Open:
      return file.path + ", which velim has open";
    case Role::Mapped:
      break;
  }
  // Mapped leaves the switch for this line, so the function ends in a return whatever the role.
  return file.path + ", which velim has mapped";
}

std::string ProtectedFiles::describe(const File &file, const Target &target) {
  const std::string &name = target.name;
  std::error_code failure;
  // Only the spelling is compared, and it changes nothing but the wording, as the match is already
  // decided. "./out.pgm" and "out.pgm" count as the same name, while a symlink is reported as an
  // alias together with the file it reaches.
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
