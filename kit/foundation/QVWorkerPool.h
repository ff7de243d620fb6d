// The kit's one pool of decoding threads. The process's pool is made on first use with as many threads
// as the processors the process may run on, or as QV_DECODE_THREADS asks (1: the serial path, no thread
// started); its threads end when the library that holds it is unloaded. Decoders hand it groups of
// independent units and wait for them; the waiting thread runs whatever no pool thread has taken yet.
// A group whose work would not pay for waking a thread is never handed out, and the threads start with
// the first group that is, so that reads of little work never start them. The threads block every
// asynchronous signal, so that a signal sent to the process goes to one of the program's own threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "QVWorkGroup.h"

namespace Quovane {

class QVWorkerPool {
 public:
  // The most threads a pool runs, whatever is asked.
  static constexpr uint32_t kMaxThreads = 64;
  // The least work, in nanoseconds of one core, for which a group is handed to the pool's threads:
  // below it, waking threads and waiting for them costs more than the units take on the waiting thread
  // (bench_workerpool: on 8 threads a group of 8 or 64 units breaks even near 64 us of work).
  static constexpr uint64_t kHandOffWork = 64000;

  // A pool of `threads` decoding threads, the waiting one included: threads - 1 are started with the
  // first group handed out (fewer when the system refuses some, down to none). 0 counts as 1. Groups of
  // less work than handOffWork run on the thread that waits for them.
  explicit QVWorkerPool(uint32_t threads, uint64_t handOffWork = kHandOffWork);
  // Lets the threads finish what is queued and joins them.
  ~QVWorkerPool();
  QVWorkerPool(const QVWorkerPool &) = delete;
  QVWorkerPool &operator=(const QVWorkerPool &) = delete;

  // The process's pool, made on first use.
  static QVWorkerPool &shared();
  // The pool that decoders made on this thread use: the innermost Scope's, else the process's.
  static QVWorkerPool &current();
  // QV_DECODE_THREADS when it is a number from 1 to kMaxThreads, else the processors the process may
  // run on (its affinity), at most kMaxThreads.
  static uint32_t defaultThreadCount();
  // What is said, once per process, when the process's pool is made while QV_DECODE_THREADS holds
  // something else than such a number: the value refused and the threads that decode instead. Empty
  // when the setting is absent, empty or taken.
  static std::string settingRefusal(const char *setting, uint32_t threads);

  // Decoding threads, the waiting one included, as asked (fewer may have started): worker numbers stay
  // below it. 1 means units run on the waiting thread alone.
  uint32_t getThreadCount() const { return threads_; }
  bool isSerial() const { return threads_ == 1; }
  // The least work for which a group is handed out.
  uint64_t getHandOffWork() const { return handOffWork_; }
  // Groups handed to the pool's threads so far (for tests and benchmarks).
  uint64_t getGroupsHandedOut() const { return groupsHandedOut_.load(std::memory_order_relaxed); }

  // Hands the group's units 0 .. units - 1 to the pool threads, after the groups already queued, or
  // before them when `first` is set: a group that the caller is about to wait for goes before those it
  // works ahead on. `work` is what the caller expects the units to take in all, in nanoseconds of one
  // core: a group of less than the pool's hand-off work stays with the caller, whose wait runs it; a
  // larger one wakes a thread for each unit, as far as the pool has threads. The group must not be busy.
  void submit(QVWorkGroup &group, uint32_t units, uint64_t work, bool first = false);
  // Runs the units of the group that no pool thread has taken, here as worker 0, then waits until every
  // unit has finished. Nothing for a group that is not busy.
  void wait(QVWorkGroup &group);

  // Makes a pool the current one of this thread while it lives.
  class Scope {
   public:
    explicit Scope(QVWorkerPool &pool);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

   private:
    QVWorkerPool *previous_;
  };

 private:
  // Starts the threads, the mutex held; tried once.
  void startThreads();
  void work(uint32_t worker);
  // Takes the group out of the queue (the mutex held).
  void unqueue(QVWorkGroup &group);

  const uint32_t threads_;
  const uint64_t handOffWork_;
  std::atomic<uint64_t> groupsHandedOut_{0};
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable finished_;
  QVWorkGroup *head_ = nullptr;
  QVWorkGroup *tail_ = nullptr;
  // The last of the groups queued first, null when there is none.
  QVWorkGroup *lastFirst_ = nullptr;
  bool stopping_ = false;
  bool startTried_ = false;
  std::unique_ptr<std::thread[]> workers_;
  uint32_t started_ = 0;
};

}  // namespace Quovane
