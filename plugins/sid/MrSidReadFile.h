// An open MrSID file: holds the kit reader of the file (one counted reference) and the host's
// correlation set for it, and serves its one frame. A file that does not open still makes a read file;
// it then has no frame to open.
#pragma once

#include <memory>

#include "QVIImageStage.h"
#include "QVIRef.h"
#include "velimcore/CorrelationPropertySetIterator.h"
#include "velimcore/ImageFormatCodec.h"
#include "velimcore/ReadImageFileInterface.h"
#include "win32layer.h"

class MrSidReadFile : public Velim::ReadImageFileInterface {
 public:
  // Opens the file (without the process-wide lock). `correlations` may be null.
  MrSidReadFile(Velim::ImageFormatCodec *codec, const Velim::FileSpecifier &file,
                std::unique_ptr<Velim::CorrelationPropertySetIterator> correlations);
  ~MrSidReadFile() override;

  Velim::ImageFormatCodec *getCodec() override { return codec_; }
  Velim::FileSpecifier getFileSpecifier() override;
  int numFiles() override { return 1; }
  Velim::FileSpecifier getFileSpecifierAt(int index) override;
  // 1, also when the file did not open.
  int numFrames() override { return 1; }
  // A frame for any index, built under the process-wide lock; null when the file did not open, telling
  // the host again why it did not: memory that ran out, a fault, a read that the file failed, or a file
  // that is damaged.
  Velim::ReadImageFileFrameInterface *openFrame(int index) override;

 private:
  Velim::ImageFormatCodec *codec_;
  Velim::FileSpecifier file_;
  std::unique_ptr<Velim::CorrelationPropertySetIterator> correlations_;
  Quovane::QVIRef<Quovane::QVIImageStage> reader_;
  // What the failed open told the host, for each frame the host asks for afterwards.
  DWORD openingError_ = ERROR_SUCCESS;
};
