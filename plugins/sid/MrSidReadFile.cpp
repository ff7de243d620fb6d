#include "MrSidReadFile.h"

#include "Light_MutexHolder.h"
#include "MrSIDLastError.h"
#include "MrSidHostCall.h"
#include "MrSidReadFileFrame.h"
#include "MrSidStageOpener.h"

MrSidReadFile::MrSidReadFile(Velim::ImageFormatCodec *codec, const Velim::FileSpecifier &file,
                             std::unique_ptr<Velim::CorrelationPropertySetIterator> correlations)
    : codec_(codec), file_(file), correlations_(std::move(correlations)) {
  if (const auto *path = static_cast<const char16_t *>(file_.string().data()))
    opened_ = openMrSidStage(Quovane::QVFilePath(path), reader_);
  if (Quovane::MrSIDLastError::told(opened_) != Quovane::QV_STATUS_SUCCESS) openingError_ = GetLastError();
}

MrSidReadFile::~MrSidReadFile() = default;

Velim::FileSpecifier MrSidReadFile::getFileSpecifier() {
  return guardSidCall(Velim::FileSpecifier(), [&] { return file_; });
}

Velim::FileSpecifier MrSidReadFile::getFileSpecifierAt(int) { return getFileSpecifier(); }

Velim::ReadImageFileFrameInterface *MrSidReadFile::openFrame(int) {
  return guardSidCall<Velim::ReadImageFileFrameInterface *>(nullptr, [&]() -> Velim::ReadImageFileFrameInterface * {
    if (!reader_) {
      SetLastError(openingError_ != ERROR_SUCCESS ? openingError_ : ERROR_INVALID_DATA);
      return nullptr;
    }
    const Light_MutexHolder hold;
    return new MrSidReadFileFrame(reader_.get(), correlations_.get());
  });
}
