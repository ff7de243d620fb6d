/*
 * Reads and writes an MG3 file as a version followed by packets, and answers queries with loaded
 * packets. The base class does the scanning and the storing; it gets the header type from newType,
 * the packet object from newObject and the decision on what to keep of a packet from listingOf.
 * Queries run the other way: a template selects proxies, and each proxy then delivers its packet
 * object.
 */
#include "mg3/container/MG3PacketDB.h"

#include <algorithm>
#include <new>

#include "mg3/container/MG3Guarded.h"
#include "mg3/container/MG3MetadataPacket.h"
#include "mg3/container/MG3PacketFactory.h"
#include "mg3/container/MG3PacketFilter.h"

namespace Quovane {

QVStatusCode MG3PacketDB::read(QVIOStreamInf &stream) { return readTo(stream, -1); }

QVStatusCode MG3PacketDB::readTo(QVIOStreamInf &stream, int64_t end) {
  const QVStatusCode status = version_.read(stream);
  if (status != QV_STATUS_SUCCESS) return status;
  if (end < 0) return readPackets(stream, -1);
  const int64_t here = stream.tell();
  if (here < 0) return QV_STATUS_MG3_READ_FAILED;
  // The base class takes a byte count, not a position: with the stream at 120 after the version,
  // an end of 500 leaves 380 bytes. The clamp matters because an end of 119 would otherwise give
  // -1, which asks for everything up to the end of the stream.
  return readPackets(stream, std::max<int64_t>(end - here, 0));
}

QVStatusCode MG3PacketDB::write(QVIOStreamInf &stream) {
  const QVStatusCode status = version_.write(stream);
  return status != QV_STATUS_SUCCESS ? status : DB::write(stream);
}

DBObjectType *MG3PacketDB::newType() {
  return new (std::nothrow) MG3PacketType(MG3PacketType::ofKind(MG3PacketType::kNone));
}

QVStatusCode MG3PacketDB::newObject(const DBObjectType &type, DBObject *&out) {
  out = nullptr;
  const MG3PacketType *packetType = dynamic_cast<const MG3PacketType *>(&type);
  if (!packetType) return QV_STATUS_MG3_INVALID_STATE;
  MG3Packet *packet;
  const QVStatusCode status = createMG3Packet(*packetType, packet);
  out = packet;
  return status;
}

DB::Listing MG3PacketDB::listingOf(const DBObjectType &type, int64_t payloadLength) const {
  const MG3PacketType &packet = static_cast<const MG3PacketType &>(type);
  Listing listing;
  switch (packet.getType()) {
    case MG3PacketType::kMetadata:
      // Counting such a packet without a proxy keeps it out of the matches of a query.
      if (MG3MetadataPacket::holdsNoItem(payloadLength)) return Listing::kCount;
      listing = Listing::kProxy;
      break;
    case MG3PacketType::kHeader:
    case MG3PacketType::kPlaneset:
    case MG3PacketType::kMG2Image:
      listing = payloadLength == 0 ? Listing::kEmptyRun : Listing::kProxy;
      break;
    default:
      return Listing::kCount;
  }
  // Packets that are merely counted have returned above, so the filter is asked about proxies and
  // empty runs alone.
  return filter_ ? filter_->listing(packet, payloadLength, listing) : listing;
}

QVStatusCode MG3PacketDB::findPacket(const MG3PacketType &templateType, MG3Packet *&out) {
  return findPacketWith(templateType, out, nullptr);
}

QVStatusCode MG3PacketDB::findPacketWith(const MG3PacketType &templateType, MG3Packet *&out, Comparison comparison) {
  out = nullptr;
  DBObjectProxy *proxy;
  findProxy(templateType, proxy, comparison);
  if (!proxy) return QV_STATUS_SUCCESS;
  DBObject *object;
  // A failed load returns its status with a null packet, which sets it apart from the null with
  // QV_STATUS_SUCCESS of a query without a single match.
  const QVStatusCode status = proxy->getObject(object);
  if (status == QV_STATUS_SUCCESS) out = static_cast<MG3Packet *>(object);
  return status;
}

QVStatusCode MG3PacketDB::findPackets(const MG3PacketType &templateType, MG3List<MG3Packet *> &out,
                                      Comparison comparison) {
  // The list of matches throws when it cannot grow, and the packets' loads throw what refuses them.
  return mg3Guarded([&] { return loadMatches(templateType, out, comparison); });
}

// Packets appended before a failure stay in the caller's list.
QVStatusCode MG3PacketDB::loadMatches(const MG3PacketType &templateType, MG3List<MG3Packet *> &out,
                                      Comparison comparison) {
  MG3List<DBObjectProxy *> proxies;
  QVStatusCode status = findProxies(templateType, proxies, comparison);
  if (status != QV_STATUS_SUCCESS) return status;
  for (DBObjectProxy *proxy : proxies) {
    DBObject *object;
    status = proxy->getObject(object);
    if (status != QV_STATUS_SUCCESS) return status;
    if (!out.append(static_cast<MG3Packet *>(object))) return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  return QV_STATUS_SUCCESS;
}

// This object's own filter stays as it is; only the version is taken over here before the base
// class copies.
QVStatusCode MG3PacketDB::copyFrom(const MG3PacketDB &other) {
  version_ = other.version_;
  return DB::copyFrom(other);
}

}  // namespace Quovane
