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

// A plan of the file from its start; `settled` when it finished (MG3ImagePlan::finish).
QVStatusCode plan(QVIOStreamInf &stream, int64_t start, bool everyId, const DBKeySet<uint32_t> *doubtful, Planned &out,
                  bool &settled) {
  settled = false;
  if (stream.seek(start, QV_SEEK_FROM_START) != QV_STATUS_SUCCESS) return QV_STATUS_MG3_READ_FAILED;
  out.plan.reset(new (std::nothrow) MG3ImagePlan(everyId, doubtful));
  if (!out.plan) return QV_STATUS_MG3_OUT_OF_MEMORY;
  MG3PacketDB scan;
  scan.setFilter(out.plan.get());
  out.status = scan.read(stream);
  out.end = scan.getScanEnd();
  if (out.status == QV_STATUS_MG3_OUT_OF_MEMORY || out.plan->outOfMemory()) return QV_STATUS_MG3_OUT_OF_MEMORY;
  settled = out.plan->finish();
  return out.plan->outOfMemory() ? QV_STATUS_MG3_OUT_OF_MEMORY : QV_STATUS_SUCCESS;
}

}  // namespace

QVStatusCode read(QVIOStreamInf &stream, MG3PacketDB &db) {
  const int64_t start = stream.tell();
  if (start < 0) return QV_STATUS_MG3_READ_FAILED;
  Planned first, second, third;
  bool settled;
  QVStatusCode status = plan(stream, start, false, nullptr, first, settled);
  Planned *planned = &first;
  // A plan with a few doubtful ids is planned again, given them, which settles them.
  if (status == QV_STATUS_SUCCESS && !settled && first.plan->needsDoubtsSettled()) {
    status = plan(stream, start, false, &first.plan->doubtfulIds(), second, settled);
    planned = &second;
  }
  // Else, or when that does not settle either, with every id; that settles unless memory runs out.
  if (status == QV_STATUS_SUCCESS && !settled) {
    second.plan.reset();
    first.plan.reset();
    status = plan(stream, start, true, nullptr, third, settled);
    planned = &third;
    if (status == QV_STATUS_SUCCESS && !settled) status = QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  if (status != QV_STATUS_SUCCESS) return status;
  // The second scan reads as far as the first met packets: where it failed, whose status is then the
  // read's, or where zero bytes run to the end, which need not be read again.
  if (stream.seek(start, QV_SEEK_FROM_START) != QV_STATUS_SUCCESS) return QV_STATUS_MG3_READ_FAILED;
  MG3ReachFilter reach(*planned->plan);
  db.setFilter(&reach);
  status = db.readTo(stream, planned->end);
  db.setFilter(nullptr);
  if (reach.outOfMemory()) return QV_STATUS_MG3_OUT_OF_MEMORY;
  return status != QV_STATUS_SUCCESS ? status : planned->status;
}

}  // namespace MG3ReachableScan
}  // namespace Quovane
