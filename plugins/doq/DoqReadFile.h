// An open DOQ file: owns the file's stream and the host's correlation set for it, and serves its one
// frame. Frames and row iterators borrow both, so the host deletes them first.
#pragma once

#include <memory>

#include "HostCallGuard.h"
#include "LumenoStreamIo.h"
#include "velimcore/CorrelationPropertySetIterator.h"
#include "velimcore/ReadImageFileInterface.h"

class DoqReadFile : public Velim::ReadImageFileInterface {
 public:
  // Opens the file for reading unless it is unavailable. When the file does not open, the stream's
  // VELIMException* leaves the constructor; the set is already owned and goes with it.
  DoqReadFile(Velim::ImageFormatCodec *codec, const Velim::FileSpecifier &file,
              std::unique_ptr<Velim::CorrelationPropertySetIterator> correlations);
  ~DoqReadFile() override;

  Velim::ImageFormatCodec *getCodec() override { return codec_; }
  Velim::FileSpecifier getFileSpecifier() override { return fileCopy(); }
  int numFiles() override { return 1; }
  Velim::FileSpecifier getFileSpecifierAt(int) override { return fileCopy(); }
  int numFrames() override { return frameCount_; }
  // Null outside 0 .. numFrames() - 1 and when the file is no longer recognised.
  Velim::ReadImageFileFrameInterface *openFrame(int index) override;

 private:
  // The file's specifier, or an empty one when copying it fails.
  Velim::FileSpecifier fileCopy() const {
    return PluginFrame::guardHostCall(Velim::FileSpecifier(), [&] { return file_; });
  }

  Velim::ImageFormatCodec *codec_;
  Velim::FileSpecifier file_;
  std::unique_ptr<Velim::CorrelationPropertySetIterator> correlations_;
  LumenoStreamIo stream_;
  int frameCount_ = 1;
};
