#include "mg3/container/MG3ReachableScan.h"

#include <memory>
#include <new>

#include "mg3/container/MG3ImagePlan.h"
#include "mg3/container/MG3ReachFilter.h"

namespace Quovane {
namespace MG3ReachableScan {

namespace {

struct Planned {
  std::unique_ptr<MG3ImagePlan> plan;
  QVStatusCode status = QV_STATUS_SUCCESS;  // the scan's
  int64_t end = 0;                          // where a scan that meets every packet it met must read to
};

QVStatusCode plan(QVIOStreamInf &stream, int64_t start, bool everyId, Planned &out) {
  if (stream.seek(start, QV_SEEK_FROM_START) != QV_STATUS_SUCCESS) return QV_STATUS_MG3_READ_FAILED;
  out.plan.reset(new (std::nothrow) MG3ImagePlan(everyId));
  if (!out.plan) return QV_STATUS_MG3_OUT_OF_MEMORY;
  MG3PacketDB scan;
  scan.setFilter(out.plan.get());
  out.status = scan.read(stream);
  out.end = scan.getScanEnd();
  return out.status == QV_STATUS_MG3_OUT_OF_MEMORY || out.plan->outOfMemory() ? QV_STATUS_MG3_OUT_OF_MEMORY
                                                                              : QV_STATUS_SUCCESS;
}

}  // namespace

QVStatusCode read(QVIOStreamInf &stream, MG3PacketDB &db) {
  const int64_t start = stream.tell();
  if (start < 0) return QV_STATUS_MG3_READ_FAILED;
  Planned planned;
  QVStatusCode status = plan(stream, start, false, planned);
  if (status == QV_STATUS_SUCCESS && !planned.plan->finish()) {
    status = planned.plan->outOfMemory() ? QV_STATUS_MG3_OUT_OF_MEMORY : plan(stream, start, true, planned);
    // A plan that remembers every id settles, unless memory runs out.
    if (status == QV_STATUS_SUCCESS && !planned.plan->finish()) status = QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  if (status != QV_STATUS_SUCCESS) return status;
  // The second scan reads as far as the first met packets: where it failed, whose status is then the
  // read's, or where zero bytes run to the end, which need not be read again.
  if (stream.seek(start, QV_SEEK_FROM_START) != QV_STATUS_SUCCESS) return QV_STATUS_MG3_READ_FAILED;
  MG3ReachFilter reach(*planned.plan);
  db.setFilter(&reach);
  status = db.readTo(stream, planned.end);
  db.setFilter(nullptr);
  if (reach.outOfMemory()) return QV_STATUS_MG3_OUT_OF_MEMORY;
  return status != QV_STATUS_SUCCESS ? status : planned.status;
}

}  // namespace MG3ReachableScan
}  // namespace Quovane
