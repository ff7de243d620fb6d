/*
 * Opens the stream of a DOQ file and hands out its frame, checking on each request that the codec
 * still recognises the file.
 */
#include "DoqReadFile.h"

#include <memory>

#include "DoqReadFileFrame.h"
#include "HostCallGuard.h"
#include "velimcore/ImageFormatCodec.h"

DoqReadFile::DoqReadFile(Velim::ImageFormatCodec *codec, const Velim::FileSpecifier &file,
                         std::unique_ptr<Velim::CorrelationPropertySetIterator> correlations)
    : codec_(codec), file_(file), correlations_(std::move(correlations)) {
  if (!file_.isUnavailable()) stream_.open(file_, false);
  // Without read mode the file reports no frames, so openFrame answers null for any index.
  if (!stream_.selectMode(Velim::DataStreamInterface::ModeRead)) frameCount_ = 0;
}

DoqReadFile::~DoqReadFile() { stream_.close(); }

Velim::ReadImageFileFrameInterface *DoqReadFile::openFrame(int index) {
  return PluginFrame::guardHostCall<Velim::ReadImageFileFrameInterface *>(
      nullptr, [&]() -> Velim::ReadImageFileFrameInterface * {
        if (index < 0 || index >= frameCount_) return nullptr;
        if (!codec_ || codec_->identifyFile(file_, nullptr) != 0) return nullptr;
        auto frame = std::make_unique<DoqReadFileFrame>(&stream_, index, correlations_.get());
        // A frame whose header read failed is deleted here instead of reaching the host.
        return frame->headerRead() ? frame.release() : nullptr;
      });
}
