#include "MrSidReadFile.h"

#include "HostCallGuard.h"
#include "Light_MutexHolder.h"
#include "MrSidReadFileFrame.h"
#include "MrSidStageOpener.h"

using PluginFrame::guardHostCall;

MrSidReadFile::MrSidReadFile(Velim::ImageFormatCodec *codec, const Velim::FileSpecifier &file,
                             std::unique_ptr<Velim::CorrelationPropertySetIterator> correlations)
    : codec_(codec), file_(file), correlations_(std::move(correlations)) {
  if (const auto *path = static_cast<const char16_t *>(file_.string().data()))
    openMrSidStage(Quovane::QVFilePath(path), reader_);
}

MrSidReadFile::~MrSidReadFile() = default;

Velim::FileSpecifier MrSidReadFile::getFileSpecifier() {
  return guardHostCall(Velim::FileSpecifier(), [&] { return file_; });
}

Velim::FileSpecifier MrSidReadFile::getFileSpecifierAt(int) { return getFileSpecifier(); }

Velim::ReadImageFileFrameInterface *MrSidReadFile::openFrame(int) {
  return guardHostCall<Velim::ReadImageFileFrameInterface *>(nullptr, [&]() -> Velim::ReadImageFileFrameInterface * {
    if (!reader_) return nullptr;
    const Light_MutexHolder hold;
    return new MrSidReadFileFrame(reader_.get(), correlations_.get());
  });
}
