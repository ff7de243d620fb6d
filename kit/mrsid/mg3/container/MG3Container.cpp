/*
 * Opening builds the parts in a fixed order: critical section, packet database, image list, then
 * metadata access, which is handed the container itself. Packet queries and database copies are
 * refused until the database exists, and then hold the critical section while they use it.
 * Questions about images are answered without it, from what buildImageList gathered.
 */
#include "mg3/container/MG3Container.h"

#include <new>

#include "mg3/container/MG3ContainerMetadata.h"
#include "mg3/container/MG3Guarded.h"

namespace Quovane {

MG3Container::MG3Container() : opened_(false) {}

MG3Container::~MG3Container() {}

QVStatusCode MG3Container::open() {
  if (opened_) return QV_STATUS_MG3_INVALID_STATE;
  // Set before the work begins, so that a failed open cannot be repeated over half-built members.
  opened_ = true;
  // The kit's lists throw when they cannot allocate, and records throw what refuses them; no exception
  // leaves the container.
  return mg3Guarded([this] { return openParts(); });
}

QVStatusCode MG3Container::openParts() {
  lock_.reset(new (std::nothrow) MG3CriticalSection);
  if (!lock_) return QV_STATUS_MG3_OUT_OF_MEMORY;
  QVStatusCode status = lock_->initialize();
  if (status != QV_STATUS_SUCCESS) return status;
  db_.reset(new (std::nothrow) MG3PacketDB);
  if (!db_) return QV_STATUS_MG3_OUT_OF_MEMORY;
  // Passed on before readPacketDB, so that the setting is in force when the packets are read.
  db_->setKeepsEveryPacket(keepsEveryPacket_);
  status = readPacketDB();
  if (status != QV_STATUS_SUCCESS) return status;
  status = buildImageList();
  if (status != QV_STATUS_SUCCESS) return status;
  metadata_.reset(new (std::nothrow) MG3ContainerMetadata(this));
  if (!metadata_) return QV_STATUS_MG3_OUT_OF_MEMORY;
  return metadata_->initialize();
}

QVStatusCode MG3Container::buildImageList() {
  imageList_.reset(new (std::nothrow) MG3List<MG3ImageDesc>);
  if (!imageList_) return QV_STATUS_MG3_OUT_OF_MEMORY;
  for (const DBObjectProxy *proxy : db_->getProxies()) {
    // Skipped ahead of the cast, so that the type of a verbatim proxy is not looked at here.
    if (proxy->isVerbatim()) continue;
    const MG3PacketType &type = static_cast<const MG3PacketType &>(proxy->getType());
    const int32_t kind = type.getType() == MG3PacketType::kHeader     ? MG3ImageDesc::kMG3Image
                         : type.getType() == MG3PacketType::kMG2Image ? MG3ImageDesc::kMG2Image
                                                                      : 0;
    if (kind == 0) continue;
    // The first packet of an image id decides its kind.
    bool added;
    if (!kinds_.insert(uint32_t(type.getC()), kind, &added)) return QV_STATUS_MG3_OUT_OF_MEMORY;
    // A kHeader packet with C 5 followed by a kMG2Image packet with C 5 gives one entry, of kind
    // kMG3Image, and the second packet leaves hasMG2Image_ as it was.
    if (!added) continue;
    if (!imageList_->append(MG3ImageDesc(type.getC(), kind))) return QV_STATUS_MG3_OUT_OF_MEMORY;
    hasMG2Image_ = hasMG2Image_ || kind == MG3ImageDesc::kMG2Image;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3Container::findPacket(const MG3PacketType &templateType, MG3Packet *&out) {
  out = nullptr;
  if (!db_) return QV_STATUS_MG3_INVALID_STATE;
  // The lock needs no null test: openParts creates the database only after the lock has been
  // initialized.
  MG3CriticalSectionGuard guard(lock_.get());
  return db_->findPacket(templateType, out);
}

QVStatusCode MG3Container::findPackets(const MG3PacketType &templateType, MG3List<MG3Packet *> &out) {
  if (!db_) return QV_STATUS_MG3_INVALID_STATE;
  MG3CriticalSectionGuard guard(lock_.get());
  return db_->findPackets(templateType, out);
}

QVStatusCode MG3Container::copyPacketDB(MG3PacketDB *&out) {
  out = nullptr;
  if (!db_) return QV_STATUS_MG3_INVALID_STATE;
  MG3CriticalSectionGuard guard(lock_.get());
  return mg3Guarded([&]() -> QVStatusCode {
    std::unique_ptr<MG3PacketDB> copy(new (std::nothrow) MG3PacketDB);
    if (!copy) return QV_STATUS_MG3_OUT_OF_MEMORY;
    const QVStatusCode status = copy->copyFrom(*db_);
    if (status != QV_STATUS_SUCCESS) return status;
    // Handed over only when complete; after a failure the partial copy is freed and out stays
    // null.
    out = copy.release();
    return QV_STATUS_SUCCESS;
  });
}

QVStatusCode MG3Container::getImageDesc(int32_t imageId, MG3ImageDesc &out) const {
  // The cast is the same as at insertion, so negative ids are found too: -1 becomes 4294967295
  // both times. Without an image list every id is a bad request.
  const int32_t *kind = imageList_ ? kinds_.find(uint32_t(imageId)) : nullptr;
  if (!kind) return QV_STATUS_MG3_BAD_REQUEST;
  out = MG3ImageDesc(imageId, *kind);
  return QV_STATUS_SUCCESS;
}

bool MG3Container::hasMG2Image() const { return hasMG2Image_; }

bool MG3Container::isComposite() const { return imageList_ && imageList_->count() > 1; }

const MG3FileVersion &MG3Container::getVersion() const {
  static const MG3FileVersion kNewVersion;
  return db_ ? db_->getVersion() : kNewVersion;
}

}  // namespace Quovane
