#include "mg3/container/MG3FirstHeaderScan.h"

#include <memory>
#include <new>

#include "QVUtilException.h"
#include "mg3/container/MG3HeaderPacket.h"
#include "mg3/container/MG3PacketDB.h"
#include "mg3/container/MG3PacketFilter.h"
#include "mg3/container/MG3PacketType.h"
#include "mg3/database/DBObjectProxyImpStream.h"

namespace Quovane {
namespace MG3FirstHeaderScan {

namespace {

// Keeps the first Header packet only, so that the scan costs no memory for the others.
class FirstHeader : public MG3PacketFilter {
 public:
  DB::Listing listing(const MG3PacketType &type, int64_t, DB::Listing proposed) override {
    if (found_ || type.getType() != MG3PacketType::kHeader) return DB::Listing::kCount;
    found_ = true;
    return proposed;
  }

 private:
  bool found_ = false;
};

}  // namespace

MG3HeaderRefusal refusalOf(QVIOStreamInf &stream) {
  MG3HeaderRefusal why;
  try {
    MG3PacketDB db;
    FirstHeader first;
    db.setFilter(&first);
    // A scan that fails keeps the packets before the failure, as the open's does.
    db.read(stream);
    MG3List<DBObjectProxy *> proxies;
    if (db.findProxies(MG3PacketType::ofKind(MG3PacketType::kHeader), proxies) != QV_STATUS_SUCCESS ||
        proxies.count() == 0)
      return why;
    const DBObjectProxy &proxy = **proxies.begin();
    const auto *payload = dynamic_cast<const DBObjectProxyImpStream *>(proxy.getImp());
    const auto *type = dynamic_cast<const MG3PacketType *>(&proxy.getType());
    if (!payload || !type || stream.seek(payload->getOffset(), QV_SEEK_FROM_START) != QV_STATUS_SUCCESS) return why;
    std::unique_ptr<MG3HeaderPacket> packet(MG3HeaderPacket::create(*type));
    if (packet) packet->read(stream, payload->getLength(), why);
  } catch (const QVUtilException &) {
  } catch (const std::bad_alloc &) {
  }
  return why;
}

}  // namespace MG3FirstHeaderScan
}  // namespace Quovane
