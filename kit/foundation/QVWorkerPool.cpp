#include "QVWorkerPool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace Quovane {

namespace {

// Initial-exec, although the kit lives in a plug-in that the host loads: every decode asks for the pool,
// and a block of the static TLS area needs no call into the dynamic linker, nor a block allocated per
// thread on first use (which the sanitizer runtime of this platform's compiler misreads when such a
// block starts 16 bytes into a page, and then fails while it looks for leaks at exit).
__attribute__((tls_model("initial-exec"))) thread_local QVWorkerPool *scoped = nullptr;

// A decimal number from 1 to the limit, or 0.
uint32_t parseCount(const char *text, uint32_t limit) {
  if (text == nullptr || *text == '\0') return 0;
  uint64_t value = 0;
  for (const char *c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 0;
    value = value * 10 + uint64_t(*c - '0');
    if (value > limit) return 0;
  }
  return uint32_t(value);
}

uint32_t processorsAllowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? uint32_t(count) : 1;
}

// Blocks on the calling thread, while it lives, every signal but those the system sends to a thread for
// what that thread itself did (a fault, a trap, a bad system call); threads started meanwhile keep that
// mask.
class AsynchronousSignalsBlocked {
 public:
  AsynchronousSignalsBlocked() {
    sigset_t set;
    sigfillset(&set);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&set, signal);
    blocked_ = pthread_sigmask(SIG_BLOCK, &set, &previous_) == 0;
  }
  ~AsynchronousSignalsBlocked() {
    if (blocked_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  AsynchronousSignalsBlocked(const AsynchronousSignalsBlocked &) = delete;
  AsynchronousSignalsBlocked &operator=(const AsynchronousSignalsBlocked &) = delete;

 private:
  sigset_t previous_;
  bool blocked_ = false;
};

const char settingName[] = "QV_DECODE_THREADS";

// The process's thread count, saying once why a setting was not taken.
uint32_t sharedThreadCount() {
  const uint32_t threads = QVWorkerPool::defaultThreadCount();
  const std::string refusal = QVWorkerPool::settingRefusal(std::getenv(settingName), threads);
  // One line of the program's own, as a library's message to a user is: the program's name first.
  if (!refusal.empty()) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, refusal.c_str());
  return threads;
}

}  // namespace

uint32_t QVWorkerPool::defaultThreadCount() {
  const uint32_t asked = parseCount(std::getenv(settingName), kMaxThreads);
  if (asked != 0) return asked;
  return std::min(processorsAllowed(), kMaxThreads);
}

std::string QVWorkerPool::settingRefusal(const char *setting, uint32_t threads) {
  // An empty value is how a shell unsets a variable for one command (QV_DECODE_THREADS= cmd): no setting.
  if (setting == nullptr || *setting == '\0' || parseCount(setting, kMaxThreads) != 0) return std::string();
  return std::string(settingName) + " \"" + setting + "\" is refused (it takes a whole number from 1 to " +
         std::to_string(kMaxThreads) + "): " + std::to_string(threads) +
         (threads == 1 ? " thread decodes" : " threads decode") + " instead";
}

QVWorkerPool &QVWorkerPool::shared() {
  static QVWorkerPool pool(sharedThreadCount());
  return pool;
}

QVWorkerPool &QVWorkerPool::current() { return scoped != nullptr ? *scoped : shared(); }

QVWorkerPool::Scope::Scope(QVWorkerPool &pool) : previous_(scoped) { scoped = &pool; }

QVWorkerPool::Scope::~Scope() { scoped = previous_; }

QVWorkerPool::QVWorkerPool(uint32_t threads, uint64_t handOffWork)
    : threads_(std::min(std::max(threads, 1u), kMaxThreads)), handOffWork_(handOffWork) {}

void QVWorkerPool::startThreads() {
  startTried_ = true;
  workers_.reset(new (std::nothrow) std::thread[threads_ - 1]);
  if (!workers_) return;
  // A signal sent to the process is taken by the threads of the program that uses the pool, which may
  // block it on a thread while it does what the signal must not cut short; a decoding thread would take
  // it then.
  const AsynchronousSignalsBlocked blocked;
  // A thread that cannot be started, for want of a system thread or of memory for its start, leaves
  // the pool smaller; worker numbers stay below the count.
  try {
    for (; started_ + 1 < threads_; ++started_)
      workers_[started_] = std::thread(&QVWorkerPool::work, this, started_ + 1);
  } catch (const std::exception &) {
  }
}

QVWorkerPool::~QVWorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (uint32_t i = 0; i < started_; ++i) workers_[i].join();
}

void QVWorkerPool::submit(QVWorkGroup &group, uint32_t units, uint64_t work, bool first) {
  group.units_ = units;
  group.next_.store(0, std::memory_order_relaxed);
  group.finished_.store(0, std::memory_order_relaxed);
  group.busy_ = true;
  group.handedOut_ = units != 0 && threads_ > 1 && work >= handOffWork_;
  if (!group.handedOut_) return;
  uint32_t started;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!startTried_) startThreads();
    started = started_;
    if (started == 0) {
      group.handedOut_ = false;
      return;
    }
    group.queued_ = true;
    // The first groups stay in the order they came, before all others.
    QVWorkGroup *after = first ? lastFirst_ : tail_;
    QVWorkGroup *&link = after != nullptr ? after->queueNext_ : head_;
    group.queueNext_ = link;
    link = &group;
    if (after == tail_) tail_ = &group;
    if (first) lastFirst_ = &group;
  }
  groupsHandedOut_.fetch_add(1, std::memory_order_relaxed);
  // A thread woken beyond the units to take would find nothing and cost the waking thread its call.
  const uint32_t wake = std::min(units, started);
  if (wake == started) {
    queued_.notify_all();
  } else {
    for (uint32_t i = 0; i < wake; ++i) queued_.notify_one();
  }
}

void QVWorkerPool::unqueue(QVWorkGroup &group) {
  QVWorkGroup *before = nullptr;
  for (QVWorkGroup *g = head_; g != nullptr; before = g, g = g->queueNext_) {
    if (g != &group) continue;
    (before != nullptr ? before->queueNext_ : head_) = g->queueNext_;
    if (tail_ == g) tail_ = before;
    if (lastFirst_ == g) lastFirst_ = before;
    break;
  }
  group.queueNext_ = nullptr;
  group.queued_ = false;
}

void QVWorkerPool::wait(QVWorkGroup &group) {
  if (!group.busy_) return;
  for (uint32_t unit; (unit = group.next_.fetch_add(1, std::memory_order_relaxed)) < group.units_;) {
    group.runUnit(unit, 0);
    group.finished_.fetch_add(1, std::memory_order_release);
  }
  if (!group.handedOut_) {
    group.busy_ = false;
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (group.queued_) unqueue(group);
  finished_.wait(lock, [&] { return group.finished_.load(std::memory_order_acquire) == group.units_; });
  group.busy_ = false;
}

void QVWorkerPool::work(uint32_t worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return stopping_ || head_ != nullptr; });
    if (head_ == nullptr) return;
    QVWorkGroup &group = *head_;
    // The first unit is claimed under the mutex, so the group stays alive until that unit has finished.
    // Each further one is claimed before the unit in hand counts as finished, so the group stays alive
    // for the claim too; once the last unit in hand has finished, the owner may reuse the group at once,
    // and nothing of it is read after that.
    const uint32_t units = group.units_;
    uint32_t unit = group.next_.fetch_add(1, std::memory_order_relaxed);
    if (unit + 1 >= units) unqueue(group);
    if (unit >= units) continue;
    lock.unlock();
    bool last = false;
    while (!last) {
      group.runUnit(unit, worker);
      const uint32_t next = group.next_.fetch_add(1, std::memory_order_relaxed);
      last = group.finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == units;
      if (next >= units) break;
      unit = next;
    }
    lock.lock();
    if (last) finished_.notify_all();
  }
}

}  // namespace Quovane
