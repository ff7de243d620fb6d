/*
 * Finds out why a file's first image is refused by repeating the load on the given stream. It
 * scans the packet database, takes the first Header packet listed and runs that packet's read,
 * which fills in the reason. Without such a packet the reason stays kNone.
 */
#include "mg3/container/MG3HeaderRefusal.h"

#include <memory>
#include <new>

#include "QVUtilException.h"
#include "mg3/container/DBObjectProxyImpStream.h"
#include "mg3/container/MG3HeaderPacket.h"
#include "mg3/container/MG3PacketDB.h"
#include "mg3/container/MG3PacketType.h"

namespace Quovane {

MG3HeaderRefusal MG3HeaderRefusal::ofFirstImage(QVIOStreamInf &stream) {
  MG3HeaderRefusal why;
  try {
    MG3PacketDB db;
    // A scan that fails keeps the packets before the failure, as the open's does.
    db.read(stream);
    MG3List<DBObjectProxy *> proxies;
    if (db.findProxies(MG3PacketType::ofKind(MG3PacketType::kHeader), proxies) != QV_STATUS_SUCCESS ||
        proxies.count() == 0)
      return why;
    const DBObjectProxy &proxy = **proxies.begin();
    const auto *payload = dynamic_cast<const DBObjectProxyImpStream *>(proxy.getImp());
    const auto *type = dynamic_cast<const MG3PacketType *>(&proxy.getType());
    // Only a proxy backed by a stream has an offset to seek to.
    if (!payload || !type || stream.seek(payload->getOffset(), QV_SEEK_FROM_START) != QV_STATUS_SUCCESS) return why;
    std::unique_ptr<MG3HeaderPacket> packet(MG3HeaderPacket::create(*type));
    // The returned status is not needed, as read records its outcome in why.
    if (packet) packet->read(stream, payload->getLength(), why);
  } catch (const QVUtilException &) {
  } catch (const std::bad_alloc &) {
  }
  return why;
}

}  // namespace Quovane
