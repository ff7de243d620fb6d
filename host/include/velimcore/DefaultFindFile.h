// The host's own finder: looks for the wanted name in the referencing file's folder, then in each
// folder of a list the host configures.
#pragma once

#include <string>
#include <vector>

#include "velimcore/FindFileInterface.h"

namespace Velim {

class VELIM_API DefaultFindFile : public FindFileInterface {
 public:
  DefaultFindFile();
  ~DefaultFindFile() override;
  bool findFile(ImageFormatCodec *codec, const FileSpecifier &referencing, const FileSpecifier &wanted,
                FileSpecifier &out) override;
  // Folders (UTF-8) searched after the referencing file's own.
  void addFolder(const std::string &folder);
  // The paths (UTF-8) findFile tries for the wanted name, in order; none for a wanted text without a name.
  std::vector<std::string> candidates(const FileSpecifier &referencing, const FileSpecifier &wanted) const;

 private:
  std::vector<std::string> folders_;
};

}  // namespace Velim
