/*
 * Holds the steps that queued edits share: naming an item by packet type, loading its bytes from
 * the file, and passing the result on. A database receives a delegate that writes the payload,
 * while a sink receives a packet with the bytes already in memory.
 */
#include "mg3/editor/MG3MetadataEditAction.h"

#include <cstdint>
#include <new>

#include "mg3/container/MG3MetadataPacket.h"

namespace Quovane {

MG3PacketType MG3MetadataEditAction::itemTemplate() const {
  return MG3PacketType(MG3PacketType::kMetadata, desc_.kind, desc_.id, desc_.imageIndex, 0, 0);
}

QVStatusCode MG3MetadataEditAction::readFileBytes(std::unique_ptr<QVIOStreamInf> &out) const {
  std::unique_ptr<QVIOStreamInf> bytes(mg3NewMemoryStream());
  if (!bytes) return QV_STATUS_MG3_OUT_OF_MEMORY;
  QVStatusCode status = file_->readMetadata(desc_, *bytes);
  if (status == QV_STATUS_SUCCESS) status = bytes->seek(0, QV_SEEK_FROM_START);
  // out is assigned only on success, so a failure leaves the caller's pointer as it was.
  if (status == QV_STATUS_SUCCESS) out = std::move(bytes);
  return status;
}

QVStatusCode MG3MetadataEditAction::addToDB(DB &database, DBIndirectStreamDelegate *delegate) const {
  if (!delegate) return QV_STATUS_MG3_OUT_OF_MEMORY;
  std::shared_ptr<DBIndirectStreamDelegate> shared;
  try {
    shared.reset(delegate);  // deletes the delegate when it throws
  } catch (const std::bad_alloc &) {
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  return database.addIndirectStream(itemTemplate(), shared) ? QV_STATUS_SUCCESS : QV_STATUS_MG3_OUT_OF_MEMORY;
}

// The stream's position marks the end of the item, so it is read before the rewind. Nothing
// reaches the sink until every check has passed.
QVStatusCode MG3MetadataEditAction::sendWritten(MG3PacketSink &sink, QVIOStreamInf &itemBytes) const {
  const int64_t length = itemBytes.tell();
  if (length < 0 || length > int64_t(UINT32_MAX)) return QV_STATUS_MG3_WRITE_FAILED;
  const uint32_t n = static_cast<uint32_t>(length);
  QVStatusCode status = itemBytes.seek(0, QV_SEEK_FROM_START);
  if (status != QV_STATUS_SUCCESS) return status;
  // An empty item needs no array and becomes a packet with null data and length 0.
  std::unique_ptr<uint8_t[]> bytes(n > 0 ? new (std::nothrow) uint8_t[n] : nullptr);
  if (n > 0 && !bytes) return QV_STATUS_MG3_OUT_OF_MEMORY;
  if (n > 0 && itemBytes.read(bytes.get(), n) != n) return QV_STATUS_MG3_READ_FAILED;
  std::unique_ptr<MG3MetadataPacket> packet(MG3MetadataPacket::create(itemTemplate()));
  if (!packet) return QV_STATUS_MG3_OUT_OF_MEMORY;
  // The packet takes over the array; until this point a failure still frees it.
  packet->setData(bytes.release(), n);
  return sink.addPacket(*packet, n);
}

}  // namespace Quovane
