// The one rule of the files that no name velim lets GDAL or itself write may name: OUT and GDAL's log
// (CPL_LOG) are both asked about here. They are, under any name: the files the read opens (FILE, the
// files its read file names, every file a codec looked up through the finder, found or not); the files
// velim's environment names for the registry (VELIM_REGISTRY) and, where GDAL may be loaded, for GDAL's
// log, there or not; every file of GDAL's and PROJ's data folders (DataFolders) and any file made in
// them; the libraries velim loads (itself, every library mapped into the process, the libraries of the
// plug-in folder) and any other program or library, which velim, its plug-ins or GDAL may load later from
// wherever the loader finds it; and, at the moment of the question, every regular file velim has open
// (but those it was started with) or mapped. A question that the system cannot answer (a failed look-up,
// a folder that cannot be read) refuses in words: it is never taken for "not that file".
#pragma once

#include <string>
#include <vector>

#include "FileAccess.h"
#include "FileQuestions.h"
#include "OutputFile.h"

class ProtectedFiles {
 public:
  void addRead(const std::string &path);
  // A file that `namedBy`, which the command reads, names: read if it is there, and made under that
  // name if it is not.
  void addNamed(const std::string &path, const std::string &namedBy);
  // The file CPL_LOG names, there or not, for a command that may load GDAL.
  void addLog();
  // What velim's environment and loading give every command: the registry file, GDAL's and PROJ's data
  // folders, velim and the libraries it has loaded or may load from the plug-in folder.
  void addEnvironment(const std::string &pluginFolder);

  // Why OUT may not be written, e.g. "o.pgm is read by this command; choose another --out", or why that
  // cannot be told; empty when it may.
  std::string refusal(const OutputFile &output) const;
  // Why CPL_LOG may not name the file `log`, or why that cannot be told; empty when it may. GDAL empties
  // a file at its first message, and could wait on a FIFO: the log may be a regular file that is none of
  // velim's, /dev/null, a terminal, or velim's own standard output or error, whatever they are.
  std::string logRefusal(const std::string &log) const;

 private:
  enum class Role { Read, Named, Registry, Log, DataFile, DataFolder, Loaded, Open, Mapped };
  struct File {
    std::string path;
    Role role;
    // The file that names it (Named), or the data folder it lies in (DataFile, DataFolder).
    std::string namedBy = std::string();
  };
  // What a name reaches now: a file that exists, or a place where one would be made.
  struct Target {
    std::string name, path;
    // A path that opens the file itself.
    std::string access;
    bool exists = false;
    FileIdentity identity;
    bool placed = false;
    FilePlace place;
  };
  void add(const std::string &path, Role role, const std::string &namedBy = std::string());
  void addLoaded(const std::string &pluginFolder);
  // The refusal, with `open` set when it says that the question cannot be answered; empty when no file of
  // velim's is the target. `own` are the descriptors of the target itself, which are no file velim must
  // keep.
  std::string takenBy(const Target &target, bool &open, const std::vector<int> &own = {}) const;
  // Whether the file is the target, or holds it (a data folder); `error` set when that cannot be told.
  static Answer reaches(const File &file, const Target &target, int &error);
  // Whether an existing target is a file of the data folder, `named` then the folder's name for it.
  static Answer dataFileOf(const std::string &folder, const Target &target, std::string &named, int &error);
  static std::string describe(const File &file, const Target &target);
  // The file as a refusal names it, e.g. "work/reg.txt, the registry file (VELIM_REGISTRY)".
  static std::string subject(const File &file);

  std::vector<File> files_;
  // Why the files velim must keep could not all be found; every question is then left open.
  std::string unknown_;
};
