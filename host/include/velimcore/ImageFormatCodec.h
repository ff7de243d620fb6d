// The codec a plug-in hands the host from newFormatCodec; the host owns it and deletes it through
// the virtual destructor, after every read file it opened.
#pragma once

#include "velimcore/FileSpecifier.h"
#include "velimcore/StringBuffer.h"

namespace Velim {

class FindFileInterface;
class ReadImageFileInterface;

class VELIM_API ImageFormatCodec {
 public:
  virtual ~ImageFormatCodec();
  // Answers the build number as well.
  virtual int getCodecVersion(int &major, int &minor, int &build) = 0;
  virtual void getApiVersion(int &major, int &minor) = 0;
  virtual int isReadSupported() = 0;
  virtual bool checkFileAccess(const FileSpecifier &file) = 0;
  virtual int isMultiFrame() = 0;
  virtual int isMultiFile() = 0;
  virtual int hasReservedFeature() = 0;
  virtual bool supportsOption(int option) = 0;
  // `name` may be null.
  virtual bool supportsProperty(int identifier, const StringBuffer *name) = 0;
  virtual int numFormatStrings() = 0;
  virtual bool getFormatString(int index, StringBuffer &out) = 0;
  virtual bool getFormatName(StringBuffer &out) = 0;
  virtual bool getFormatDescription(StringBuffer &out) = 0;
  virtual bool getFormatRemark(StringBuffer &out) = 0;
  // 0: a file of this format that the codec reads; other answers are the codec's own.
  // The host keeps a finder alive as long as the codec that was given it.
  virtual int identifyFile(const FileSpecifier &file, FindFileInterface *finder) = 0;
  virtual bool isWriteSupported() = 0;
  // The read file belongs to the caller. A codec may let a VELIMException* through.
  virtual ReadImageFileInterface *openReadFile(const FileSpecifier &file, FindFileInterface *finder) = 0;
  virtual ReadImageFileInterface *openReadFile(const FileSpecifier &file) = 0;
  virtual void *openWriteFile(const FileSpecifier &file) = 0;
  virtual ReadImageFileInterface *reopenReadFile(ReadImageFileInterface *file) = 0;
};

}  // namespace Velim
