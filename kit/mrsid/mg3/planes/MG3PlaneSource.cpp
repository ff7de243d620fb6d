#include "mg3/planes/MG3PlaneSource.h"

#include <new>

#include "QVUtilException.h"

namespace Quovane {

QVStatusCode MG3PlaneSource::initialize() {
  const MG3ImageInfo *info = imageSource_->getImageInfo();
  if (!info) return QV_STATUS_MG3_INVALID_STATE;
  MG3Packet *packet;
  const QVStatusCode status = imageSource_->getContainer()->findPacket(
      MG3PacketType::ofImage(MG3PacketType::kPlaneset, static_cast<int32_t>(imageSource_->getImageIndex())), packet);
  if (status != QV_STATUS_SUCCESS) return status;
  planeset_ = dynamic_cast<const MG3PlanesetPacket *>(packet);
  if (!planeset_) return QV_STATUS_MG3_INVALID_STATE;
  // The copy builds its level table, and throws when it cannot: memory, or the status that refuses the
  // table, which it keeps.
  try {
    info_.reset(new (std::nothrow) MG3ImageInfo(*info));
  } catch (const QVUtilException &e) {
    return e.getStatus() == QV_STATUS_OUT_OF_MEMORY ? QV_STATUS_MG3_OUT_OF_MEMORY : e.getStatus();
  }
  if (!info_) return QV_STATUS_MG3_OUT_OF_MEMORY;
  info_->setPlanesetOrder(planeset_->getOrderCode());
  info_->setPlanesetLayout(planeset_->getLayout());
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
