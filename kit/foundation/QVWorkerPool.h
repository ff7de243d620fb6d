// The kit's one pool of decoding threads. The process's pool is made on first use with as many threads
// as the processors the process may run on, or as QV_DECODE_THREADS asks (1: the serial path, no thread
// started); its threads end when the library that holds it is unloaded. Decoders hand it groups of
// independent units and wait for them; the waiting thread runs whatever no pool thread has taken yet.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "QVWorkGroup.h"

namespace Quovane {

class QVWorkerPool {
 public:
  // The most threads a pool runs, whatever is asked.
  static constexpr uint32_t kMaxThreads = 64;

  // A pool of `threads` decoding threads, the waiting one included: threads - 1 are started (fewer when
  // the system refuses some). 0 counts as 1.
  explicit QVWorkerPool(uint32_t threads);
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

  // Decoding threads, the waiting one included; 1 means units run on the waiting thread alone.
  uint32_t getThreadCount() const { return threads_; }
  bool isSerial() const { return threads_ == 1; }

  // Hands the group's units 0 .. units - 1 to the pool threads, after the groups already queued, or
  // before them when `first` is set: a group that the caller is about to wait for goes before those it
  // works ahead on. The group must not be busy.
  void submit(QVWorkGroup &group, uint32_t units, bool first = false);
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
  void work(uint32_t worker);
  // Takes the group out of the queue (the mutex held).
  void unqueue(QVWorkGroup &group);

  uint32_t threads_ = 1;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable finished_;
  QVWorkGroup *head_ = nullptr;
  QVWorkGroup *tail_ = nullptr;
  // The last of the groups queued first, null when there is none.
  QVWorkGroup *lastFirst_ = nullptr;
  bool stopping_ = false;
  std::unique_ptr<std::thread[]> workers_;
  uint32_t started_ = 0;
};

}  // namespace Quovane
