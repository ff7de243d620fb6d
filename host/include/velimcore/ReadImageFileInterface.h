// An image file opened by a codec. The host deletes its frames and row iterators before it.
#pragma once

#include "velimcore/FileSpecifier.h"

namespace Velim {

class ImageFormatCodec;
class ReadImageFileFrameInterface;

class VELIM_API ReadImageFileInterface {
 public:
  virtual ~ReadImageFileInterface();
  virtual ImageFormatCodec *getCodec() = 0;
  virtual FileSpecifier getFileSpecifier() = 0;
  virtual int numFiles() = 0;
  virtual FileSpecifier getFileSpecifierAt(int index) = 0;
  virtual int numFrames() = 0;
  // A new frame owned by the caller, or null.
  virtual ReadImageFileFrameInterface *openFrame(int index) = 0;
};

}  // namespace Velim
