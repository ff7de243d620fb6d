/*
 * Answers metadata queries for one container by passing them to a support object that initialize
 * builds over the borrowed container pointer. Until that object exists, hasMetadata answers false
 * and readMetadata a bad request, so initialize has to come first. The properties record goes
 * through a memory stream, filled by readMetadata and then parsed.
 */
#include "mg3/container/MG3ContainerMetadata.h"

#include <new>

#include "mg3/database/MG3MemoryStream.h"

namespace Quovane {

namespace {
const int32_t kPropertiesKind = 3;
}

QVStatusCode MG3ContainerMetadata::initialize() {
  try {
    support_.reset(new (std::nothrow) MG3MetadataSupport(container_));
  } catch (const QVUtilException &) {
    // Without this reset, a support object from an earlier call would outlive a constructor that
    // throws.
    support_.reset();
  }
  if (!support_) return QV_STATUS_MG3_OUT_OF_MEMORY;
  return support_->initialize();
}

bool MG3ContainerMetadata::hasMetadata(const MG3MetadataDesc &desc) const {
  return support_ && support_->hasFileMetadata(desc);
}

QVStatusCode MG3ContainerMetadata::readMetadata(const MG3MetadataDesc &desc, QVIOStreamInf &stream) {
  return support_ ? support_->readMetadata(desc, stream) : QV_STATUS_MG3_BAD_REQUEST;
}

QVStatusCode MG3ContainerMetadata::readProperties(uint32_t imageIndex, bool &found, MG3ImageProperties &record,
                                                  int32_t colorSpaceCode) {
  found = false;
  const MG3MetadataDesc desc(kPropertiesKind, 0, static_cast<int32_t>(imageIndex));
  if (!hasMetadata(desc)) return QV_STATUS_SUCCESS;
  found = true;
  std::unique_ptr<QVIOStreamInf> memory(mg3NewMemoryStream());
  if (!memory) return QV_STATUS_MG3_OUT_OF_MEMORY;
  QVStatusCode status = readMetadata(desc, *memory);
  // A record of no bytes holds nothing: the record stays as it was.
  const bool empty = status == QV_STATUS_SUCCESS && memory->tell() == 0;
  // The copy leaves the position after its last byte, so parsing has to go back to the start.
  if (status == QV_STATUS_SUCCESS && !empty) status = memory->seek(0, QV_SEEK_FROM_START);
  if (status == QV_STATUS_SUCCESS && !empty) status = record.read(*memory, colorSpaceCode);
  memory->close();
  return status;
}

}  // namespace Quovane
