/*
 * Indexes a container's metadata packets by descriptor and copies a requested item's bytes to a
 * stream. Initialisation fills a list and a hash set together; lookups and reads consult the set,
 * so nothing is found before it has run.
 */
#include "mg3/container/MG3MetadataSupport.h"

#include <new>

#include "mg3/container/MG3MetadataPacket.h"

namespace Quovane {

QVStatusCode MG3MetadataSupport::initialize() {
  // Having no container is valid and leaves the index empty; reads are then refused.
  if (!container_) return QV_STATUS_SUCCESS;
  MG3List<MG3Packet *> packets;
  const QVStatusCode status = container_->findPackets(MG3PacketType::ofKind(MG3PacketType::kMetadata), packets);
  if (status != QV_STATUS_SUCCESS) return status;
  try {
    for (const MG3Packet *packet : packets) {
      const MG3PacketType &type = packet->getPacketType();
      const MG3MetadataDesc desc(type.getA(), type.getB(), type.getC());
      // Two packets with equal descriptors give two list entries but one set entry. The list
      // reports exhaustion by returning false, the set by throwing, hence both checks.
      if (!fileDescriptors_.append(desc)) return QV_STATUS_MG3_OUT_OF_MEMORY;
      fileItems_.insert(desc);
    }
  } catch (const std::bad_alloc &) {
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  return QV_STATUS_SUCCESS;
}

bool MG3MetadataSupport::hasFileMetadata(const MG3MetadataDesc &desc) const { return fileItems_.count(desc) != 0; }

QVStatusCode MG3MetadataSupport::readMetadata(const MG3MetadataDesc &desc, QVIOStreamInf &stream) {
  if (!container_ || !hasFileMetadata(desc)) return QV_STATUS_MG3_BAD_REQUEST;
  MG3Packet *packet;
  const QVStatusCode status = container_->findPacket(
      MG3PacketType(MG3PacketType::kMetadata, desc.kind, desc.id, desc.imageIndex, 0, 0), packet);
  if (status != QV_STATUS_SUCCESS) return status;
  const MG3MetadataPacket *item = dynamic_cast<const MG3MetadataPacket *>(packet);
  if (!item) return QV_STATUS_MG3_BAD_REQUEST;
  const uint32_t n = item->getLength();
  return (n == 0 || stream.write(item->getData(), n) == n) ? QV_STATUS_SUCCESS : QV_STATUS_MG3_WRITE_FAILED;
}

}  // namespace Quovane
