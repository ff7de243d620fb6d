// A batch of independent units of work that an orchestration hands to the worker pool and later waits
// for. Each unit runs exactly once, on a pool thread or on the thread that waits, and is told which
// worker runs it so that it can use that worker's own buffers. Units report through the group's own
// fields and never throw. The owner waits for a submitted group before it reads what the units wrote,
// changes what they read, or lets the group go.
#pragma once

#include <atomic>
#include <cstdint>

namespace Quovane {

class QVWorkerPool;

class QVWorkGroup {
 public:
  QVWorkGroup() = default;
  virtual ~QVWorkGroup() = default;
  QVWorkGroup(const QVWorkGroup &) = delete;
  QVWorkGroup &operator=(const QVWorkGroup &) = delete;

  // Submitted and not yet waited for.
  bool isBusy() const { return busy_; }

 protected:
  // Unit `unit` (0 .. units - 1) as worker `worker`: 0 is the waiting thread, 1 .. threads - 1 the pool's.
  // The units of one owner never run at once under one worker number.
  virtual void runUnit(uint32_t unit, uint32_t worker) noexcept = 0;

 private:
  friend class QVWorkerPool;

  uint32_t units_ = 0;
  bool busy_ = false;
  // Handed to the pool's threads rather than kept for the waiting thread.
  bool handedOut_ = false;
  // Claimed and finished units; a claim past the last one finds nothing to do.
  std::atomic<uint32_t> next_{0};
  std::atomic<uint32_t> finished_{0};
  // The pool's queue, guarded by its mutex.
  QVWorkGroup *queueNext_ = nullptr;
  bool queued_ = false;
};

}  // namespace Quovane
