/*
 * Prepares one container image for use by finding its header packet, copying the image information
 * and reading the properties record. The sizes and mappings offered afterwards are computed from
 * that private copy, which is also what the query methods test to see whether loading got far
 * enough. Where a crop is set, levels and coordinates are expressed relative to it.
 */
#include "mg3/container/MG3ImageSource.h"

#include <new>

#include "QVGuarded.h"
#include "mg3/container/MG3ContainerMetadata.h"

namespace Quovane {

MG3ImageSource::MG3ImageSource(MG3Container *container, uint32_t imageIndex)
    : container_(container),
      initialized_(false),
      imageIndex_(imageIndex),
      header_(nullptr),
      presentedWidth_(0),
      presentedHeight_(0) {}

MG3ImageSource::~MG3ImageSource() {}

QVStatusCode MG3ImageSource::initialize() {
  if (initialized_) return QV_STATUS_MG3_INVALID_STATE;
  // Set before loading, so a failed attempt also uses up the one call; a retry needs a new object.
  initialized_ = true;
  return qvGuarded(QV_STATUS_MG3_OUT_OF_MEMORY, [this] { return load(); });
}

QVStatusCode MG3ImageSource::load() {
  MG3Packet *packet;
  QVStatusCode status =
      container_->findPacket(MG3PacketType::ofImage(MG3PacketType::kHeader, static_cast<int32_t>(imageIndex_)), packet);
  if (status != QV_STATUS_SUCCESS) return status;
  // This pointer is borrowed from the container's packet, whereas info_ below is a copy owned
  // here.
  header_ = dynamic_cast<const MG3HeaderPacket *>(packet);
  if (!header_ || !header_->getImageInfo()) return QV_STATUS_MG3_INVALID_STATE;
  info_.reset(new (std::nothrow) MG3ImageInfo(*header_->getImageInfo()));
  if (!info_) return QV_STATUS_MG3_OUT_OF_MEMORY;
  properties_.reset(new (std::nothrow) MG3ImageProperties);
  if (!properties_) return QV_STATUS_MG3_OUT_OF_MEMORY;

  MG3ImageDesc desc;
  // The description itself is not used; the call matters for its status, which ends the load on
  // failure.
  status = container_->getImageDesc(static_cast<int32_t>(imageIndex_), desc);
  if (status != QV_STATUS_SUCCESS) return status;
  MG3ContainerMetadata *metadata = container_->getMetadataAccess();
  if (!metadata) return QV_STATUS_MG3_INVALID_STATE;
  bool found;
  status = metadata->readProperties(imageIndex_, found, *properties_, info_->getColorSpace());
  if (status != QV_STATUS_SUCCESS) return status;

  // The crop region lies inside the image (the Header packet refuses others), so these sizes are positive.
  const MG3Rect &crop = info_->getCropRegion();
  // hasCropRegion() looks at info_, so this must follow the copy made above.
  presentedWidth_ = hasCropRegion() ? static_cast<uint32_t>(crop.width()) : info_->getWidth();
  presentedHeight_ = hasCropRegion() ? static_cast<uint32_t>(crop.height()) : info_->getHeight();
  return QV_STATUS_SUCCESS;
}

uint8_t MG3ImageSource::getNumLevels() const {
  if (!info_) return 0;
  // With 6 stored levels and a crop taken at level 2, 4 levels remain.
  return static_cast<uint8_t>(info_->getLevels() - (hasCropRegion() ? info_->getCropLevel() : 0));
}

QVStatusCode MG3ImageSource::getSizeAtLevel(int32_t level, uint32_t &width, uint32_t &height) const {
  if (!info_) return QV_STATUS_MG3_INVALID_STATE;
  MG3Rect region;
  const QVStatusCode status = info_->levelRegion(level, true, true, region);
  if (status != QV_STATUS_SUCCESS) return status;
  width = static_cast<uint32_t>(region.width());
  height = static_cast<uint32_t>(region.height());
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3ImageSource::mapRegion(const MG3Rect &in, int32_t level, MG3Rect &out) const {
  if (!info_) return QV_STATUS_MG3_INVALID_STATE;
  MG3Rect mapped, region;
  QVStatusCode status = info_->mapRect(level, in, true, mapped);
  if (status == QV_STATUS_SUCCESS) status = info_->levelRegion(level, true, true, region);
  if (status != QV_STATUS_SUCCESS) return status;
  // Moves the origin to the corner of the presented region: a mapped x range of 150 to 250 in a
  // region starting at 100 becomes 50 to 150. The subtraction is done in 64 bits because two
  // 32-bit coordinates can differ by more than 32 bits hold, as 2147483647 - (-1) does. On
  // overflow the output rectangle is left unchanged.
  const int64_t x0 = int64_t(mapped.x0) - region.x0, y0 = int64_t(mapped.y0) - region.y0;
  const int64_t x1 = int64_t(mapped.x1) - region.x0, y1 = int64_t(mapped.y1) - region.y0;
  if (x0 < INT32_MIN || x1 > INT32_MAX || y0 < INT32_MIN || y1 > INT32_MAX) return QV_STATUS_MG3_COORDINATE_OVERFLOW;
  out = MG3Rect(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1), static_cast<int32_t>(y1));
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
