// The lock that serialises sidcodec's decoding: spins on a compare-and-swap of the owner's thread id,
// then sleeps on a semaphore made at the first contention. The owner may lock it again; only the
// unlock matching its outermost lock releases it.
#pragma once

#include <atomic>

#include "velimcore/MutexLock.h"
#include "win32layer.h"

namespace Lumenos {

class Light_Mutex : public Velim::MutexLock {
 public:
  Light_Mutex();
  ~Light_Mutex() override;
  Light_Mutex(const Light_Mutex &) = delete;
  Light_Mutex &operator=(const Light_Mutex &) = delete;

  void lock() override;
  // Does nothing while the lock is not held; it does not check the calling thread.
  void unlock() override;
  // The owner gets true with `acquired` false and must not unlock for it. Otherwise true with `acquired`
  // true once the lock is taken within `timeoutMs` milliseconds (0: one attempt only), false when the
  // time runs out.
  bool tryLock(bool &acquired, DWORD timeoutMs);

 private:
  bool ownedByCaller() const;
  bool take();
  // Takes the lock for a thread that does not hold it; false when `timeoutMs` (INFINITE: never) passes.
  bool acquire(DWORD timeoutMs);
  // The semaphore, made on first need; null when none can be made (waiters then poll).
  HANDLE semaphore();

  // Thread id of the holder, 0 when free.
  std::atomic<DWORD> owner_{0};
  // Threads about to wait or waiting.
  std::atomic<LONG> waiters_{0};
  std::atomic<HANDLE> semaphore_{nullptr};
  // Touched by the owner only.
  int depth_ = 0;
};

}  // namespace Lumenos
