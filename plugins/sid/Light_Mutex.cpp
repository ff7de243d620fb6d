#include "Light_Mutex.h"

namespace Lumenos {

namespace {

// Spinning only pays where another processor can release the lock meanwhile; asked once per process.
int spinCount() {
  static const int spins = [] {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 1 ? 10000 : 0;
  }();
  return spins;
}

}  // namespace

Light_Mutex::Light_Mutex() = default;

Light_Mutex::~Light_Mutex() {
  if (HANDLE wake = semaphore_.load()) CloseHandle(wake);
}

bool Light_Mutex::ownedByCaller() const { return owner_.load() == GetCurrentThreadId(); }

bool Light_Mutex::take() {
  DWORD expected = 0;
  return owner_.load(std::memory_order_relaxed) == 0 && owner_.compare_exchange_strong(expected, GetCurrentThreadId());
}

HANDLE Light_Mutex::semaphore() {
  HANDLE installed = semaphore_.load();
  if (installed) return installed;
  HANDLE made = CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr);
  if (!made) return nullptr;
  // Two threads may make one at once: the first installed wins.
  if (semaphore_.compare_exchange_strong(installed, made)) return made;
  CloseHandle(made);
  return installed;
}

bool Light_Mutex::acquire(DWORD timeoutMs) {
  if (take()) return true;
  if (timeoutMs == 0) return false;
  for (int i = spinCount(); i > 0; --i) {
    if (take()) return true;
  }
  HANDLE wake = semaphore();
  const DWORD start = GetTickCount();
  for (;;) {
    // Each round counts this thread once; the unlock that wakes it takes that count back.
    ++waiters_;
    if (take()) {
      --waiters_;
      return true;
    }
    DWORD wait = INFINITE;
    if (timeoutMs != INFINITE) {
      const DWORD elapsed = GetTickCount() - start;
      wait = elapsed < timeoutMs ? timeoutMs - elapsed : 0;
    }
    const DWORD result = wait == 0 ? WAIT_TIMEOUT : wake ? WaitForSingleObject(wake, wait) : WAIT_FAILED;
    if (result == WAIT_OBJECT_0) continue;
    // Not woken by an unlock: the count of this round is ours to take back.
    --waiters_;
    if (result == WAIT_TIMEOUT) return false;
    Sleep(1);
  }
}

void Light_Mutex::lock() {
  if (ownedByCaller()) {
    ++depth_;
    return;
  }
  acquire(INFINITE);
  depth_ = 1;
}

void Light_Mutex::unlock() {
  if (depth_ == 0 || --depth_ > 0) return;
  owner_.store(0);
  // One waiter is woken, and its count taken back, only while some thread is counted.
  LONG waiting = waiters_.load();
  while (waiting > 0) {
    if (waiters_.compare_exchange_weak(waiting, waiting - 1)) {
      ReleaseSemaphore(semaphore_.load(), 1, nullptr);
      return;
    }
  }
}

bool Light_Mutex::tryLock(bool &acquired, DWORD timeoutMs) {
  acquired = false;
  if (ownedByCaller()) return true;
  if (!acquire(timeoutMs)) return false;
  depth_ = 1;
  acquired = true;
  return true;
}

}  // namespace Lumenos
