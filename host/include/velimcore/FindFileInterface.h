// The host's help in finding a file that another file refers to (a header's band files, say).
// The host keeps a finder alive as long as any codec that was given it.
#pragma once

#include "velimcore/FileSpecifier.h"

namespace Velim {

class ImageFormatCodec;

class VELIM_API FindFileInterface {
 public:
  virtual ~FindFileInterface();
  // `wanted` may be a bare file name; on true, `out` names an existing file.
  virtual bool findFile(ImageFormatCodec *codec, const FileSpecifier &referencing, const FileSpecifier &wanted,
                        FileSpecifier &out) = 0;
};

}  // namespace Velim
