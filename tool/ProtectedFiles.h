// The files `velim read` may not write over, whatever name OUT gives them: the files the read opens
// (FILE, the files its read file names, every file a codec looked up through the finder, found or not)
// and the files velim loads (itself, every library mapped into the process, and the libraries of the
// plug-in folder: the plug-ins, their language libraries and qvgeo.so, which a plug-in loads when an
// image first needs it).
#pragma once

#include <string>
#include <vector>

#include "OutputFile.h"
#include "RecordingFinder.h"

class ProtectedFiles {
 public:
  void addRead(const std::string &path);
  // Every file the lookup reached or would have reached: read when found, named by the referencing file
  // when not.
  void addLookup(const FileLookup &lookup);
  void addLoaded(const std::string &pluginFolder);

  // Why OUT may not be written, e.g. "o.pgm is read by this command; choose another --out"; empty when
  // it may.
  std::string refusal(const OutputFile &output) const;

 private:
  enum class Role { Read, Named, Loaded };
  struct File {
    std::string path;
    Role role;
    std::string namedBy;
  };
  std::string describe(const File &file, const OutputFile &output) const;

  std::vector<File> files_;
};
