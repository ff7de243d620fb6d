// The files that `velim read` may not write over, and that GDAL's log may not name, whatever name gives
// them: the files the read opens (FILE, the files its read file names, every file a codec looked up
// through the finder, found or not), the files velim loads (itself, every library mapped into the
// process, and the libraries of the plug-in folder: the plug-ins, their language libraries and qvgeo.so,
// which a plug-in loads when an image first needs it), the files its environment names for the registry
// (VELIM_REGISTRY) and for GDAL's log (CPL_LOG), every file of GDAL's and PROJ's data folders and any
// file made in them, and, at the moment of the question, every regular file velim has open (but those
// it was started with) or mapped.
#pragma once

#include <string>
#include <vector>

#include "FileAccess.h"
#include "OutputFile.h"

class ProtectedFiles {
 public:
  void addRead(const std::string &path);
  // A file that `namedBy`, which the command reads, names: read if it is there, and made under that
  // name if it is not.
  void addNamed(const std::string &path, const std::string &namedBy);
  void addLoaded(const std::string &pluginFolder);
  // The files VELIM_REGISTRY and CPL_LOG name, whether they exist yet or not.
  void addRegistry();
  void addLog();
  void addDataFolders();

  // Why OUT may not be written, e.g. "o.pgm is read by this command; choose another --out"; empty when
  // it may.
  std::string refusal(const OutputFile &output) const;
  // Why CPL_LOG may not name the file `log`, which GDAL empties at its first message; empty when it may.
  // Besides the files above, it may name no program or library at all: whichever velim, its plug-ins or
  // GDAL load after the question is asked, from whatever folder the loader finds it in, is one.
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
    bool exists = false;
    FileIdentity identity;
    bool placed = false;
    FilePlace place;
  };
  void add(const std::string &path, Role role, const std::string &namedBy = std::string());
  // `own` are the descriptors of the target itself, which are no file velim must keep.
  std::string takenBy(const Target &target, const std::vector<int> &own = {}) const;
  static bool reaches(const File &file, const Target &target);
  // The file of the data folder that an existing target is, under the folder's name for it; empty when
  // it is none of them.
  static std::string dataFileOf(const std::string &folder, const Target &target);
  static std::string describe(const File &file, const Target &target);

  std::vector<File> files_;
};
