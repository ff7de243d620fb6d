/*
 * Provides thread synchronisation, thread ids, timing and processor facts on top of the C++
 * standard library and POSIX. Mutexes and semaphores are Win32Object subclasses reached through
 * handles: the create functions register them with win32AddObject, and the release functions look
 * them up again through findOf. Their wait methods share waitFor, which sleeps on a condition
 * variable that the matching release signals. Critical sections bypass handles and keep a
 * heap-allocated recursive mutex behind the section's pointer.
 */
#include "win32_sync.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "win32_error.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits on condition until ready() holds or the time-out passes; answers whether ready() holds.
template <typename Ready>
bool waitFor(std::unique_lock<std::mutex> &hold, std::condition_variable &condition, DWORD milliseconds, Ready ready) {
  // INFINITE is a marker rather than a length, so it must be caught before it could be turned into
  // a deadline.
  if (milliseconds == INFINITE) {
    condition.wait(hold, ready);
    return true;
  }
  // The deadline is fixed once on the steady clock, so spurious wake-ups and changes to the wall
  // clock do not lengthen the wait. With 0 milliseconds this amounts to a poll.
  return condition.wait_until(hold, Clock::now() + std::chrono::milliseconds(milliseconds), ready);
}

// A depth_ of 0 means free, and owner_ counts only while depth_ is above 0. A mutex created owned
// and then waited on once by its owner has depth 2 and needs two releases.
class Mutex : public Win32Object {
 public:
  explicit Mutex(bool owned) {
    if (owned) {
      owner_ = std::this_thread::get_id();
      depth_ = 1;
    }
  }

  DWORD wait(DWORD milliseconds) override {
    std::unique_lock<std::mutex> hold(lock_);
    const std::thread::id self = std::this_thread::get_id();
    if (depth_ > 0 && owner_ == self) {
      ++depth_;
      return WAIT_OBJECT_0;
    }
    if (!waitFor(hold, released_, milliseconds, [this] { return depth_ == 0; })) return WAIT_TIMEOUT;
    owner_ = self;
    depth_ = 1;
    return WAIT_OBJECT_0;
  }

  bool release() {
    std::lock_guard<std::mutex> hold(lock_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return false;
    if (--depth_ == 0) {
      owner_ = std::thread::id();
      released_.notify_one();
    }
    return true;
  }

 private:
  std::mutex lock_;
  std::condition_variable released_;
  std::thread::id owner_;
  unsigned long depth_ = 0;
};

class Semaphore : public Win32Object {
 public:
  Semaphore(LONG count, LONG maximum) : count_(count), maximum_(maximum) {}

  DWORD wait(DWORD milliseconds) override {
    std::unique_lock<std::mutex> hold(lock_);
    if (!waitFor(hold, posted_, milliseconds, [this] { return count_ > 0; })) return WAIT_TIMEOUT;
    --count_;
    return WAIT_OBJECT_0;
  }

  bool release(LONG releaseCount, LONG *previous) {
    std::lock_guard<std::mutex> hold(lock_);
    // Comparing with the room left avoids overflowing LONG in a sum. With count 2 and maximum 5,
    // releasing 4 fails because 4 > 3, and neither the count nor *previous changes.
    if (releaseCount > maximum_ - count_) return false;
    if (previous != nullptr) *previous = count_;
    count_ += releaseCount;
    // One new unit can satisfy only one waiter; for more, all wake and those that find the count
    // back at 0 sleep again.
    if (releaseCount == 1) {
      posted_.notify_one();
    } else {
      posted_.notify_all();
    }
    return true;
  }

 private:
  std::mutex lock_;
  std::condition_variable posted_;
  LONG count_;
  LONG maximum_;
};

// The dynamic_cast also checks the kind of object, so a semaphore's handle passed to ReleaseMutex
// ends as ERROR_INVALID_HANDLE.
template <typename Object>
Object *findOf(HANDLE handle) {
  Object *object = dynamic_cast<Object *>(win32FindObject(handle));
  if (object == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

std::recursive_mutex *sectionLock(LPCRITICAL_SECTION section) {
  return static_cast<std::recursive_mutex *>(section->lock);
}

}  // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  if (name != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return win32AddObject(new Mutex(initialOwner != FALSE));
}

BOOL ReleaseMutex(HANDLE mutex) {
  Mutex *object = findOf<Mutex>(mutex);
  if (object == nullptr) return FALSE;
  if (!object->release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name) {
  if (name != nullptr || maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return win32AddObject(new Semaphore(initialCount, maximumCount));
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount) {
  Semaphore *object = findOf<Semaphore>(semaphore);
  if (object == nullptr) return FALSE;
  // Semaphore::release relies on this check, since a negative count would pass its limit test and
  // lower the count.
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!object->release(releaseCount, previousCount)) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  return TRUE;
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) { section->lock = new std::recursive_mutex; }

void EnterCriticalSection(LPCRITICAL_SECTION section) { sectionLock(section)->lock(); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) { return sectionLock(section)->try_lock() ? TRUE : FALSE; }

void LeaveCriticalSection(LPCRITICAL_SECTION section) { sectionLock(section)->unlock(); }

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  delete sectionLock(section);
  section->lock = nullptr;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

DWORD GetTickCount() {
  const auto sinceStart = Clock::now().time_since_epoch();
  // The cast keeps the low 32 bits. Unsigned differences survive the wrap: from 4294967290 to 4 is
  // 10 milliseconds.
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

void GetSystemInfo(LPSYSTEM_INFO info) {
  const long pageSize = sysconf(_SC_PAGESIZE);
  // The standard lets hardware_concurrency answer 0 when the number is unknown, hence the fallback
  // to 1 below.
  const unsigned processors = std::thread::hardware_concurrency();
  info->dwPageSize = pageSize > 0 ? static_cast<DWORD>(pageSize) : 4096u;
  info->dwNumberOfProcessors = processors > 0 ? processors : 1u;
}
