/*
 * Opens a product as a set of files and frames, one frame for each valid band. The constructor
 * finds the header through the codec and reads it into a data set, or throws, so an object that
 * exists has a valid one. Band files are looked up afresh whenever a file or frame is asked for.
 * The codec is borrowed and must outlive the read file, while the data set is owned.
 */
#include "FASTReadFile.h"

#include <new>

#include "FASTDataSet.h"
#include "FASTFormatCodec.h"
#include "FASTReadFileFrame.h"
#include "HostCallGuard.h"
#include "velimcore/AsciiStringBuffer.h"
#include "velimcore/VELIMException.h"

FASTReadFile::FASTReadFile(FASTFormatCodec *codec, const Velim::FileSpecifier &file)
    : codec_(codec), file_(file), bandCount_(0), dataSet_(nullptr) {
  int kind = 0;
  if (codec_ && codec_->locateHeader(file_, header_, kind))
    dataSet_ = new FASTDataSet(codec_, header_, kind);  // memory that runs out goes on to the guard
  if (dataSet_ && dataSet_->getStatus() == FASTDataSet::Valid) {
    bandCount_ = dataSet_->validBandCount();
    return;
  }
  // The destructor doesn't run for an object whose constructor throws, so the data set has to be
  // freed here.
  delete dataSet_;
  throw new Velim::VELIMException(Velim::AsciiStringBuffer("This frame can't be opened."));
}

FASTReadFile::~FASTReadFile() { delete dataSet_; }

Velim::ImageFormatCodec *FASTReadFile::getCodec() { return codec_; }

Velim::FileSpecifier FASTReadFile::getFileSpecifier() {
  return PluginFrame::guardHostCall(Velim::FileSpecifier(), [&] { return file_; });
}

// The header counts as one file beside the bands: 8 valid bands make 9 files.
int FASTReadFile::numFiles() { return dataSet_ && dataSet_->getStatus() == FASTDataSet::Valid ? bandCount_ + 1 : 0; }

Velim::FileSpecifier FASTReadFile::getFileSpecifierAt(int index) {
  return PluginFrame::guardHostCall(Velim::FileSpecifier(), [&] {
    if (index == 0) return header_;
    // File 0 is the header, so file 1 is band 0. A band file that isn't found gives a default
    // specifier.
    if (index >= 1 && index <= bandCount_) {
      Velim::FileSpecifier found;
      if (codec_->locateBandFile(dataSet_->validBand(index - 1).file, header_, found)) return found;
      return Velim::FileSpecifier();
    }
    return Velim::FileSpecifier(u"");
  });
}

int FASTReadFile::numFrames() { return bandCount_; }

Velim::ReadImageFileFrameInterface *FASTReadFile::openFrame(int index) {
  // The frame throws the host's exception when its band file cannot be opened; the host sees null.
  return PluginFrame::guardHostCall<Velim::ReadImageFileFrameInterface *>(nullptr, [&] {
    if (!dataSet_ || index < 0 || index >= bandCount_)
      return static_cast<Velim::ReadImageFileFrameInterface *>(nullptr);
    // The entry lives in the data set, which is deleted with this read file.
    const FASTBandEntry &entry = dataSet_->validBand(index);
    Velim::FileSpecifier bandFile;
    if (!codec_->locateBandFile(entry.file, header_, bandFile))
      return static_cast<Velim::ReadImageFileFrameInterface *>(nullptr);
    return static_cast<Velim::ReadImageFileFrameInterface *>(new FASTReadFileFrame(bandFile, dataSet_, &entry, index));
  });
}
