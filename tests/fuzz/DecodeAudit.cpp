/*
 * Each override forwards its decode step to QVIImageFilter and passes the status through counted,
 * which answers it unchanged. The tally is shared by all filters in the process, so a harness has
 * to empty it before the read it wants to judge.
 */
#include "DecodeAudit.h"

#include <atomic>
#include <new>

using namespace Quovane;

namespace {

std::atomic<uint64_t> failures{0};

}  // namespace

DecodeAudit *DecodeAudit::create(QVIImageStage *previous, bool refusesDecodes) {
  DecodeAudit *audit = new (std::nothrow) DecodeAudit(refusesDecodes);
  if (audit) audit->initialize(previous);
  return audit;
}

// Reads and clears in one atomic step, so a failure counted meanwhile on another thread is not
// lost.
uint64_t DecodeAudit::takeFailures() { return failures.exchange(0); }

QVStatusCode DecodeAudit::counted(QVStatusCode status) {
  if (status != QV_STATUS_SUCCESS) ++failures;
  return status;
}

QVStatusCode DecodeAudit::beginDecode(const QVIScene &scene) {
  // A refusal answers here, without the base class's beginDecode being called.
  return counted(refusesDecodes_ ? QV_STATUS_OUT_OF_MEMORY : QVIImageFilter::beginDecode(scene));
}

QVStatusCode DecodeAudit::decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) {
  return counted(QVIImageFilter::decodeNextStrip(buffer, stripScene));
}

QVStatusCode DecodeAudit::endDecode() { return counted(QVIImageFilter::endDecode()); }
