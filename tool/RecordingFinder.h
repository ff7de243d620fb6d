// The finder the tool hands the codecs: the host's own, keeping each lookup a codec asks of it, so that
// the tool can tell which files a codec looked for (the band files a FAST header names, say).
#pragma once

#include <string>
#include <vector>

#include "velimcore/DefaultFindFile.h"

struct FileLookup {
  std::string referencing;
  std::string wanted;
  // Empty when the file was not found.
  std::string found;
  // Where the finder looked for it.
  std::vector<std::string> candidates;
};

class RecordingFinder : public Velim::DefaultFindFile {
 public:
  bool findFile(Velim::ImageFormatCodec *codec, const Velim::FileSpecifier &referencing,
                const Velim::FileSpecifier &wanted, Velim::FileSpecifier &out) override;
  const std::vector<FileLookup> &lookups() const { return lookups_; }
  void forgetLookups() { lookups_.clear(); }

 private:
  std::vector<FileLookup> lookups_;
};
