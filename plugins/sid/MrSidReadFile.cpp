/*
 * Opens the file once, in the constructor, and keeps either the reader or the Windows error code
 * of the failure. Each later openFrame builds a new frame over the borrowed reader and
 * correlations, or repeats that code.
 */
#include "MrSidReadFile.h"

#include "Light_MutexHolder.h"
#include "MrSIDLastError.h"
#include "MrSidHostCall.h"
#include "MrSidReadFileFrame.h"
#include "MrSidStageOpener.h"

MrSidReadFile::MrSidReadFile(Velim::ImageFormatCodec *codec, const Velim::FileSpecifier &file,
                             std::unique_ptr<Velim::CorrelationPropertySetIterator> correlations)
    : codec_(codec), file_(file), correlations_(std::move(correlations)) {
  Quovane::QVStatusCode opened = Quovane::QV_STATUS_SUCCESS;
  if (const auto *path = static_cast<const char16_t *>(file_.string().data()))
    opened = openMrSidStage(Quovane::QVFilePath(path), reader_);
  // Read at once, because a later system call on this thread may overwrite the last error.
  if (Quovane::MrSIDLastError::told(opened) != Quovane::QV_STATUS_SUCCESS) openingError_ = GetLastError();
}

MrSidReadFile::~MrSidReadFile() = default;

Velim::FileSpecifier MrSidReadFile::getFileSpecifier() {
  return guardSidCall(Velim::FileSpecifier(), [&] { return file_; });
}

Velim::FileSpecifier MrSidReadFile::getFileSpecifierAt(int) { return getFileSpecifier(); }

Velim::ReadImageFileFrameInterface *MrSidReadFile::openFrame(int) {
  return guardSidCall<Velim::ReadImageFileFrameInterface *>(nullptr, [&]() -> Velim::ReadImageFileFrameInterface * {
    if (!reader_) {
      // Without a code, as where no path was given, the guard tells the neutral one.
      SetLastError(openingError_);
      return nullptr;
    }
    // Held until the frame's constructor returns, as that walks the correlation set which all
    // frames of this file share.
    const Light_MutexHolder hold;
    return new MrSidReadFileFrame(reader_.get(), correlations_.get());
  });
}
